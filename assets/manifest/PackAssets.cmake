# Packed application assets: the icon bundle, the application asset map and the
# ringtones, generated at build time from the icon packages fetched once by
# assets/tools/fetch_icons.sh (cached; later builds need no network).
set(VELTRA_ICON_CACHE ${PROJECT_SOURCE_DIR}/assets/.cache CACHE PATH "Folder of the fetched icon and flag packages")
if(NOT EXISTS ${VELTRA_ICON_CACHE}/mdi-svg/package.json OR NOT EXISTS ${VELTRA_ICON_CACHE}/flag-icons/package.json)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/assets/tools/fetch_icons.sh ${VELTRA_ICON_CACHE}
    RESULT_VARIABLE _fetch_result)
  if(NOT _fetch_result EQUAL 0)
    message(FATAL_ERROR "Icon packages missing: run assets/tools/fetch_icons.sh (needs npm) once")
  endif()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(_pack_out ${CMAKE_CURRENT_BINARY_DIR}/packed)
set(_pack_source ${CMAKE_CURRENT_SOURCE_DIR}/manifest/app-assets.source.json)
file(READ ${_pack_source} _pack_json)
string(JSON _ringtone_count LENGTH ${_pack_json} ringtones)
math(EXPR _last "${_ringtone_count} - 1")
set(_sounds)
foreach(i RANGE ${_last})
  string(JSON _id GET ${_pack_json} ringtones ${i})
  list(APPEND _sounds ${_pack_out}/sounds/ringtone-${_id}.wav)
  set_source_files_properties(${_pack_out}/sounds/ringtone-${_id}.wav PROPERTIES
    QT_RESOURCE_ALIAS sounds/ringtone-${_id}.wav GENERATED TRUE)
endforeach()
set(_bundle ${_pack_out}/icons/bundle.json)
set(_asset_map ${_pack_out}/app-assets.json)
add_custom_command(
  OUTPUT ${_bundle} ${_asset_map} ${_sounds}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/manifest/pack_assets.py
    --source ${_pack_source}
    --mdi ${VELTRA_ICON_CACHE}/mdi-svg/svg
    --flags ${VELTRA_ICON_CACHE}/flag-icons/flags/4x3
    --root ${CMAKE_CURRENT_SOURCE_DIR}
    --out ${_pack_out}
  DEPENDS ${_pack_source} ${CMAKE_CURRENT_SOURCE_DIR}/manifest/pack_assets.py
    ${CMAKE_CURRENT_SOURCE_DIR}/app-icon/veltra.svg
    ${CMAKE_CURRENT_SOURCE_DIR}/demo/demoClassic.svg ${CMAKE_CURRENT_SOURCE_DIR}/demo/demoMap.svg
  COMMENT "Packing icons, flags and ringtones"
  VERBATIM)
set_source_files_properties(${_bundle} PROPERTIES QT_RESOURCE_ALIAS icons/bundle.json GENERATED TRUE)
set_source_files_properties(${_asset_map} PROPERTIES QT_RESOURCE_ALIAS assets/app-assets.json GENERATED TRUE)
qt_add_resources(veltra_assets veltra_packed_assets PREFIX /Veltra
  FILES ${_bundle} ${_asset_map} ${_sounds})

# The demo projects (written by assets/demo/tools/generate_demo.py), packaged as they are
# where the asset map's file: entries point.
set(_demo_projects ${CMAKE_CURRENT_SOURCE_DIR}/demo/demoClassic.json ${CMAKE_CURRENT_SOURCE_DIR}/demo/demoMap.json)
foreach(f ${_demo_projects})
  get_filename_component(_n ${f} NAME)
  set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS icons/${_n})
endforeach()
qt_add_resources(veltra_assets veltra_demo_projects PREFIX /Veltra FILES ${_demo_projects})
