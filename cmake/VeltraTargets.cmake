# Shared target settings: warnings, definitions.
function(veltra_target_defaults target)
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers>
    $<$<CXX_COMPILER_ID:MSVC>:/W4 /permissive->)
  target_compile_definitions(${target} PRIVATE
    QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
endfunction()

# One static library per subsystem folder; sources are the folder's .cpp/.h files.
function(veltra_subsystem_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;PUBLIC_LIBS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_units ${_sources})
  list(FILTER _units INCLUDE REGEX "\\.cpp$")
  if(NOT _units)
    message(STATUS "${name}: no sources yet, not built")
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
  veltra_target_defaults(${name})
endfunction()

# The subsystem libraries defined so far, in dependency order (tests and benchmarks link them all).
function(veltra_existing_libraries out)
  set(_libs)
  foreach(lib veltra_core veltra_session veltra_model veltra_assets veltra_services veltra_widgets veltra_host veltra_sim)
    if(TARGET ${lib})
      list(APPEND _libs ${lib})
    endif()
  endforeach()
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()
