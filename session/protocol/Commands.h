/*
 * Names every protocol message as a string_view constant in cmd, grouped by area, and lists them
 * in kCommandCatalogue as request and response pairs. responseOf looks a request up in that table
 * to find the name its answer arrives under. Pushed events sit in the response column with an
 * empty request, so they are never found as requests. WidgetCommandIdCounter is separate state: a
 * per-session counter for widget command ids, reset by its owner. Adding a message needs its
 * constant, a catalogue entry and a raised array size.
 */
#pragma once
// The command catalogue of the server protocol: every request, response and pushed
// event by name, and the table that pairs each request with its answer.
//
// Naming rule: a response is its request's name followed by "Response"; a pushed event
// ends in "Event". Exceptions: activityComponentChange and
// pushNotificationComponentChange answer under their own name; the entry
// activityEventChange has only its event, activityEvent; appNavigationEvent is a request
// without an answer and appNavigationChange an event without a request.
#include <array>
#include <cstdint>
#include <string_view>

namespace veltra {
namespace cmd {

// Connection and login
inline constexpr std::string_view login = "login";
// Paired with login in the first catalogue entry, so responseOf("login") yields this exact text;
// lookups compare whole strings, case-sensitively, so a changed spelling here breaks the pairing
// for every caller.
inline constexpr std::string_view loginResponse = "loginResponse";
// ping and pingResponse form the second entry; like the other pairs in this group they follow the
// Response suffix rule.
inline constexpr std::string_view ping = "ping";
inline constexpr std::string_view pingResponse = "pingResponse";
// features is answered by featuresResponse, while featuresEvent below carries the same word but is
// a pushed name with its own entry and no request.
inline constexpr std::string_view features = "features";
inline constexpr std::string_view featuresResponse = "featuresResponse";
// Stored with an empty request, so responseOf("featuresEvent") looks for a request of that name,
// finds none and returns empty.
inline constexpr std::string_view featuresEvent = "featuresEvent";
// serverInfo pairs with serverInfoResponse; the four names after it are pushed events, each in its
// own catalogue entry with an empty request.
inline constexpr std::string_view serverInfo = "serverInfo";
inline constexpr std::string_view serverInfoResponse = "serverInfoResponse";
// The entries for this and the next three events hold only the response column; nothing in the
// table links them to login or any other request.
inline constexpr std::string_view serverQuitEvent = "serverQuitEvent";
inline constexpr std::string_view serverReadyEvent = "serverReadyEvent";
inline constexpr std::string_view userExpiredEvent = "userExpiredEvent";
inline constexpr std::string_view sessionExpiredEvent = "sessionExpiredEvent";
// checkPassword and writePassword each have a plain Response pair; the password-storage names
// under Server storage are separate names with their own entries, so a lookup for one never yields
// the other's answer.
inline constexpr std::string_view checkPassword = "checkPassword";
inline constexpr std::string_view checkPasswordResponse = "checkPasswordResponse";
inline constexpr std::string_view writePassword = "writePassword";
inline constexpr std::string_view writePasswordResponse = "writePasswordResponse";
// userData and userInterface answer under their Response names; as with every name, the text here
// is what responseOf compares against.
inline constexpr std::string_view userData = "userData";
inline constexpr std::string_view userDataResponse = "userDataResponse";
inline constexpr std::string_view userInterface = "userInterface";
inline constexpr std::string_view userInterfaceResponse = "userInterfaceResponse";
// assetRead and sideloadRead close the login group, which has 15 catalogue entries: ten request
// and response pairs and five pushed events.
inline constexpr std::string_view assetRead = "assetRead";
inline constexpr std::string_view assetReadResponse = "assetReadResponse";
inline constexpr std::string_view sideloadRead = "sideloadRead";
inline constexpr std::string_view sideloadReadResponse = "sideloadReadResponse";

// Components
inline constexpr std::string_view componentRead = "componentRead";
// componentRead and componentReadAll are distinct requests with distinct answers; because matching
// uses the whole name, "componentRead" never matches the ReadAll entry.
inline constexpr std::string_view componentReadResponse = "componentReadResponse";
inline constexpr std::string_view componentReadAll = "componentReadAll";
inline constexpr std::string_view componentReadAllResponse = "componentReadAllResponse";
// componentWrite is answered by componentWriteResponse; componentEvent below is pushed and has no
// request in the catalogue.
inline constexpr std::string_view componentWrite = "componentWrite";
inline constexpr std::string_view componentWriteResponse = "componentWriteResponse";
inline constexpr std::string_view componentEvent = "componentEvent";
// command sits in the Components group of the catalogue although its name lacks the component
// prefix; responseOf("command") returns "commandResponse".
inline constexpr std::string_view command = "command";
inline constexpr std::string_view commandResponse = "commandResponse";
// The singular componentHistoryRead and the plural componentsHistory names below differ by one
// letter; each is its own catalogue entry, so the spelling must be copied exactly.
inline constexpr std::string_view componentHistoryRead = "componentHistoryRead";
inline constexpr std::string_view componentHistoryReadResponse = "componentHistoryReadResponse";
inline constexpr std::string_view componentsHistorySupportedRead = "componentsHistorySupportedRead";
inline constexpr std::string_view componentsHistorySupportedReadResponse = "componentsHistorySupportedReadResponse";
// Pushed without a request; componentsHistoryEnabledEvent likewise has an entry with an empty
// request.
inline constexpr std::string_view componentsHistorySupportedEvent = "componentsHistorySupportedEvent";
// Read and Write of the enabled flag each have their own Response; the Components group has 11
// entries, eight pairs and three events.
inline constexpr std::string_view componentsHistoryEnabledRead = "componentsHistoryEnabledRead";
inline constexpr std::string_view componentsHistoryEnabledReadResponse = "componentsHistoryEnabledReadResponse";
inline constexpr std::string_view componentsHistoryEnabledWrite = "componentsHistoryEnabledWrite";
inline constexpr std::string_view componentsHistoryEnabledWriteResponse = "componentsHistoryEnabledWriteResponse";
inline constexpr std::string_view componentsHistoryEnabledEvent = "componentsHistoryEnabledEvent";

// Server storage
inline constexpr std::string_view storageSetString = "storageSetString";
// The per-user storage names make nine entries: seven request and response pairs and two pushed
// events, storageSetStringEvent and storageSetBinaryEvent.
inline constexpr std::string_view storageSetStringResponse = "storageSetStringResponse";
// String and Binary variants are separate requests with separate answers; a string request is
// never paired with the binary answer.
inline constexpr std::string_view storageSetBinary = "storageSetBinary";
inline constexpr std::string_view storageSetBinaryResponse = "storageSetBinaryResponse";
inline constexpr std::string_view storageGetString = "storageGetString";
inline constexpr std::string_view storageGetStringResponse = "storageGetStringResponse";
inline constexpr std::string_view storageGetBinary = "storageGetBinary";
inline constexpr std::string_view storageGetBinaryResponse = "storageGetBinaryResponse";
// In the catalogue the two set events also come before the delete requests; entry order would
// matter only if a request name were listed twice, where the first entry wins.
inline constexpr std::string_view storageSetStringEvent = "storageSetStringEvent";
inline constexpr std::string_view storageSetBinaryEvent = "storageSetBinaryEvent";
inline constexpr std::string_view storageDeleteKey = "storageDeleteKey";
inline constexpr std::string_view storageDeleteKeyResponse = "storageDeleteKeyResponse";
inline constexpr std::string_view storageDeleteTable = "storageDeleteTable";
inline constexpr std::string_view storageDeleteTableResponse = "storageDeleteTableResponse";
inline constexpr std::string_view storageDeleteDatabase = "storageDeleteDatabase";
inline constexpr std::string_view storageDeleteDatabaseResponse = "storageDeleteDatabaseResponse";
// The Shared names repeat the per-user set one for one: seven pairs and two events, each answered
// under its own Shared-prefixed Response name.
inline constexpr std::string_view storageSharedSetString = "storageSharedSetString";
inline constexpr std::string_view storageSharedSetStringResponse = "storageSharedSetStringResponse";
inline constexpr std::string_view storageSharedSetBinary = "storageSharedSetBinary";
inline constexpr std::string_view storageSharedSetBinaryResponse = "storageSharedSetBinaryResponse";
inline constexpr std::string_view storageSharedGetString = "storageSharedGetString";
inline constexpr std::string_view storageSharedGetStringResponse = "storageSharedGetStringResponse";
inline constexpr std::string_view storageSharedGetBinary = "storageSharedGetBinary";
inline constexpr std::string_view storageSharedGetBinaryResponse = "storageSharedGetBinaryResponse";
inline constexpr std::string_view storageSharedDeleteKey = "storageSharedDeleteKey";
inline constexpr std::string_view storageSharedDeleteKeyResponse = "storageSharedDeleteKeyResponse";
// Listed in the catalogue between storageSharedDeleteKey and storageSharedDeleteTable, with empty
// requests.
inline constexpr std::string_view storageSharedSetStringEvent = "storageSharedSetStringEvent";
inline constexpr std::string_view storageSharedSetBinaryEvent = "storageSharedSetBinaryEvent";
inline constexpr std::string_view storageSharedDeleteTable = "storageSharedDeleteTable";
inline constexpr std::string_view storageSharedDeleteTableResponse = "storageSharedDeleteTableResponse";
inline constexpr std::string_view storageSharedDeleteDatabase = "storageSharedDeleteDatabase";
inline constexpr std::string_view storageSharedDeleteDatabaseResponse = "storageSharedDeleteDatabaseResponse";
// Three password-storage pairs end the Server storage group, giving it 21 catalogue entries in
// all.
inline constexpr std::string_view writePasswordStorage = "writePasswordStorage";
inline constexpr std::string_view writePasswordStorageResponse = "writePasswordStorageResponse";
inline constexpr std::string_view hasPasswordStorage = "hasPasswordStorage";
inline constexpr std::string_view hasPasswordStorageResponse = "hasPasswordStorageResponse";
inline constexpr std::string_view checkPasswordStorage = "checkPasswordStorage";
inline constexpr std::string_view checkPasswordStorageResponse = "checkPasswordStorageResponse";

// Schedules
inline constexpr std::string_view scheduleEventList = "scheduleEventList";
// scheduleEventList is a request although Event appears in its name; only a trailing Event marks a
// pushed name, as scheduleEventWriteEvent below shows.
inline constexpr std::string_view scheduleEventListResponse = "scheduleEventListResponse";
inline constexpr std::string_view scheduleEventWrite = "scheduleEventWrite";
inline constexpr std::string_view scheduleEventWriteResponse = "scheduleEventWriteResponse";
// One of five schedule events, each stored with an empty request; the schedule group has 16
// catalogue entries.
inline constexpr std::string_view scheduleEventWriteEvent = "scheduleEventWriteEvent";
inline constexpr std::string_view scheduleEventDelete = "scheduleEventDelete";
inline constexpr std::string_view scheduleEventDeleteResponse = "scheduleEventDeleteResponse";
inline constexpr std::string_view scheduleEventDeleteEvent = "scheduleEventDeleteEvent";
// Play and Stop are requests answered under their Response names; neither has a pushed counterpart
// in the catalogue.
inline constexpr std::string_view scheduleEventPlay = "scheduleEventPlay";
inline constexpr std::string_view scheduleEventPlayResponse = "scheduleEventPlayResponse";
inline constexpr std::string_view scheduleEventStop = "scheduleEventStop";
inline constexpr std::string_view scheduleEventStopResponse = "scheduleEventStopResponse";
// The program names mirror the schedule event ones: list, write and delete, with write and delete
// each followed by a pushed Event.
inline constexpr std::string_view scheduleProgramList = "scheduleProgramList";
inline constexpr std::string_view scheduleProgramListResponse = "scheduleProgramListResponse";
inline constexpr std::string_view scheduleProgramWrite = "scheduleProgramWrite";
inline constexpr std::string_view scheduleProgramWriteResponse = "scheduleProgramWriteResponse";
inline constexpr std::string_view scheduleProgramWriteEvent = "scheduleProgramWriteEvent";
inline constexpr std::string_view scheduleProgramDelete = "scheduleProgramDelete";
inline constexpr std::string_view scheduleProgramDeleteResponse = "scheduleProgramDeleteResponse";
inline constexpr std::string_view scheduleProgramDeleteEvent = "scheduleProgramDeleteEvent";
// scheduleNextEventList has only its answer and no pushed event.
inline constexpr std::string_view scheduleNextEventList = "scheduleNextEventList";
inline constexpr std::string_view scheduleNextEventListResponse = "scheduleNextEventListResponse";
// TimeNodeChange is answered directly; scheduleTimeNodeListEvent is a separate pushed name with no
// request.
inline constexpr std::string_view scheduleTimeNodeChange = "scheduleTimeNodeChange";
inline constexpr std::string_view scheduleTimeNodeChangeResponse = "scheduleTimeNodeChangeResponse";
inline constexpr std::string_view scheduleTimeNodeList = "scheduleTimeNodeList";
inline constexpr std::string_view scheduleTimeNodeListResponse = "scheduleTimeNodeListResponse";
inline constexpr std::string_view scheduleTimeNodeListEvent = "scheduleTimeNodeListEvent";

// Activities, notifications and timers
inline constexpr std::string_view activityList = "activityList";
// activityList and activityClear follow the suffix rule; activityEvent appears only in the
// response column.
inline constexpr std::string_view activityListResponse = "activityListResponse";
inline constexpr std::string_view activityClear = "activityClear";
inline constexpr std::string_view activityClearResponse = "activityClearResponse";
inline constexpr std::string_view activityEvent = "activityEvent";
// activityComponentList is answered under activityComponentListResponse, unlike the change request
// below.
inline constexpr std::string_view activityComponentList = "activityComponentList";
inline constexpr std::string_view activityComponentListResponse = "activityComponentListResponse";
// Its catalogue entry repeats this name as the answer, so responseOf("activityComponentChange")
// returns "activityComponentChange"; code that builds the answer name by appending Response would
// wait for a name this table never pairs with it.
inline constexpr std::string_view activityComponentChange = "activityComponentChange";
// A separate pushed name stored with an empty request, not the answer to activityComponentChange.
inline constexpr std::string_view activityComponentChangeEvent = "activityComponentChangeEvent";
inline constexpr std::string_view pushNotificationComponentList = "pushNotificationComponentList";
inline constexpr std::string_view pushNotificationComponentListResponse = "pushNotificationComponentListResponse";
// Same layout as activityComponentChange: the request is its own answer, and the ChangeEvent below
// is pushed on its own.
inline constexpr std::string_view pushNotificationComponentChange = "pushNotificationComponentChange";
inline constexpr std::string_view pushNotificationComponentChangeEvent = "pushNotificationComponentChangeEvent";
// The timer names make six entries, four pairs and two events; write, stop and play put the verb
// before the noun, unlike the List request.
inline constexpr std::string_view widgetStateTimerList = "widgetStateTimerList";
inline constexpr std::string_view widgetStateTimerListResponse = "widgetStateTimerListResponse";
inline constexpr std::string_view widgetStateTimerListEvent = "widgetStateTimerListEvent";
inline constexpr std::string_view writeWidgetStateTimer = "writeWidgetStateTimer";
inline constexpr std::string_view writeWidgetStateTimerResponse = "writeWidgetStateTimerResponse";
inline constexpr std::string_view stopWidgetStateTimer = "stopWidgetStateTimer";
inline constexpr std::string_view stopWidgetStateTimerResponse = "stopWidgetStateTimerResponse";
inline constexpr std::string_view playWidgetStateTimer = "playWidgetStateTimer";
inline constexpr std::string_view playWidgetStateTimerResponse = "playWidgetStateTimerResponse";
// Pushed without a request, separate from widgetStateTimerListEvent.
inline constexpr std::string_view widgetStateTimerEvent = "widgetStateTimerEvent";

// Navigation, position and grid scenarios
inline constexpr std::string_view appNavigationEvent = "appNavigationEvent";
// Stored with an empty request, while appNavigationEvent, despite its Event suffix, is stored as a
// request with an empty answer; responseOf returns empty for both names.
inline constexpr std::string_view appNavigationChange = "appNavigationChange";
// gpsPosition read and write are answered under their Response names; gpsPositionEvent is pushed
// on its own.
inline constexpr std::string_view gpsPositionRead = "gpsPositionRead";
inline constexpr std::string_view gpsPositionReadResponse = "gpsPositionReadResponse";
inline constexpr std::string_view gpsPositionWrite = "gpsPositionWrite";
inline constexpr std::string_view gpsPositionWriteResponse = "gpsPositionWriteResponse";
inline constexpr std::string_view gpsPositionEvent = "gpsPositionEvent";
// The grid scenario names make 12 entries, seven pairs and five events: Add, Change, Move and
// Remove are each followed by their pushed Event, and gridScenarioTreeEvent closes the group.
inline constexpr std::string_view gridScenarioTreeReadAll = "gridScenarioTreeReadAll";
inline constexpr std::string_view gridScenarioTreeReadAllResponse = "gridScenarioTreeReadAllResponse";
// gridScenarioTreeReadAll, gridScenarioReadAll and gridScenarioRead are three different requests;
// whole-name matching keeps their answers apart.
inline constexpr std::string_view gridScenarioReadAll = "gridScenarioReadAll";
inline constexpr std::string_view gridScenarioReadAllResponse = "gridScenarioReadAllResponse";
inline constexpr std::string_view gridScenarioRead = "gridScenarioRead";
inline constexpr std::string_view gridScenarioReadResponse = "gridScenarioReadResponse";
inline constexpr std::string_view gridScenarioAdd = "gridScenarioAdd";
inline constexpr std::string_view gridScenarioAddResponse = "gridScenarioAddResponse";
inline constexpr std::string_view gridScenarioAddEvent = "gridScenarioAddEvent";
inline constexpr std::string_view gridScenarioChange = "gridScenarioChange";
inline constexpr std::string_view gridScenarioChangeResponse = "gridScenarioChangeResponse";
inline constexpr std::string_view gridScenarioChangeEvent = "gridScenarioChangeEvent";
inline constexpr std::string_view gridScenarioMove = "gridScenarioMove";
inline constexpr std::string_view gridScenarioMoveResponse = "gridScenarioMoveResponse";
inline constexpr std::string_view gridScenarioMoveEvent = "gridScenarioMoveEvent";
inline constexpr std::string_view gridScenarioRemove = "gridScenarioRemove";
inline constexpr std::string_view gridScenarioRemoveResponse = "gridScenarioRemoveResponse";
inline constexpr std::string_view gridScenarioRemoveEvent = "gridScenarioRemoveEvent";
inline constexpr std::string_view gridScenarioTreeEvent = "gridScenarioTreeEvent";

// Video, intercom and devices
inline constexpr std::string_view writeGo2Rtc = "writeGo2Rtc";
// writeGo2Rtc has both an answer and a pushed event; this group has 18 catalogue entries, fourteen
// pairs and four events.
inline constexpr std::string_view writeGo2RtcResponse = "writeGo2RtcResponse";
inline constexpr std::string_view writeGo2RtcEvent = "writeGo2RtcEvent";
inline constexpr std::string_view janusIncomingCallRead = "janusIncomingCallRead";
inline constexpr std::string_view janusIncomingCallReadResponse = "janusIncomingCallReadResponse";
inline constexpr std::string_view janusWrite = "janusWrite";
inline constexpr std::string_view janusWriteResponse = "janusWriteResponse";
// janusEvent and userJanusEvent are distinct pushed names, each with its own entry and an empty
// request.
inline constexpr std::string_view janusEvent = "janusEvent";
// Account and state each have a read and a write, four pairs answered under their own Response
// names.
inline constexpr std::string_view userSipAccountRead = "userSipAccountRead";
inline constexpr std::string_view userSipAccountReadResponse = "userSipAccountReadResponse";
inline constexpr std::string_view userSipAccountWrite = "userSipAccountWrite";
inline constexpr std::string_view userSipAccountWriteResponse = "userSipAccountWriteResponse";
inline constexpr std::string_view userSipStateRead = "userSipStateRead";
inline constexpr std::string_view userSipStateReadResponse = "userSipStateReadResponse";
inline constexpr std::string_view userSipStateWrite = "userSipStateWrite";
inline constexpr std::string_view userSipStateWriteResponse = "userSipStateWriteResponse";
// sipCallHistoryRead and sipCallHistoryClear are requests; sipCallHistoryEvent is pushed and has
// no request.
inline constexpr std::string_view sipCallHistoryRead = "sipCallHistoryRead";
inline constexpr std::string_view sipCallHistoryReadResponse = "sipCallHistoryReadResponse";
inline constexpr std::string_view sipCallHistoryClear = "sipCallHistoryClear";
inline constexpr std::string_view sipCallHistoryClearResponse = "sipCallHistoryClearResponse";
inline constexpr std::string_view sipCallHistoryEvent = "sipCallHistoryEvent";
// userJanusMessage pairs with its Response, while userJanusEvent is stored as a separate pushed
// name.
inline constexpr std::string_view userJanusMessage = "userJanusMessage";
inline constexpr std::string_view userJanusMessageResponse = "userJanusMessageResponse";
inline constexpr std::string_view userJanusEvent = "userJanusEvent";
// The four device requests have answers only; no pushed event for them is listed.
inline constexpr std::string_view matterCommission = "matterCommission";
inline constexpr std::string_view matterCommissionResponse = "matterCommissionResponse";
inline constexpr std::string_view matterDevicesRead = "matterDevicesRead";
inline constexpr std::string_view matterDevicesReadResponse = "matterDevicesReadResponse";
inline constexpr std::string_view matterDeviceRename = "matterDeviceRename";
inline constexpr std::string_view matterDeviceRenameResponse = "matterDeviceRenameResponse";
inline constexpr std::string_view matterDeviceRemove = "matterDeviceRemove";
inline constexpr std::string_view matterDeviceRemoveResponse = "matterDeviceRemoveResponse";

// Peers
inline constexpr std::string_view peerAccessListRead = "peerAccessListRead";
// The peer group has five pairs and two pushed events, peerAccessEvent and peerAccessUpdateEvent,
// both stored with empty requests.
inline constexpr std::string_view peerAccessListReadResponse = "peerAccessListReadResponse";
inline constexpr std::string_view peerAccessModeWrite = "peerAccessModeWrite";
inline constexpr std::string_view peerAccessModeWriteResponse = "peerAccessModeWriteResponse";
inline constexpr std::string_view peerAccessAssign = "peerAccessAssign";
inline constexpr std::string_view peerAccessAssignResponse = "peerAccessAssignResponse";
inline constexpr std::string_view peerAccessUnassign = "peerAccessUnassign";
inline constexpr std::string_view peerAccessUnassignResponse = "peerAccessUnassignResponse";
inline constexpr std::string_view peerAccessLabelWrite = "peerAccessLabelWrite";
inline constexpr std::string_view peerAccessLabelWriteResponse = "peerAccessLabelWriteResponse";
inline constexpr std::string_view peerAccessEvent = "peerAccessEvent";
inline constexpr std::string_view peerAccessUpdateEvent = "peerAccessUpdateEvent";

}  // namespace cmd

// One catalogue entry: a request, its response or event, or both (empty: none).
struct CommandEntry {
    // Empty for a pushed name; responseOf never returns such an entry's response, because its
    // guard rejects an empty request before the loop.
    std::string_view request;
    // Empty only in the appNavigationEvent entry; every entry in the table sets at least one of
    // the two fields.
    std::string_view response;
};

// All 120 slots are filled: 15 login, 11 component, 21 storage, 16 schedule, 15 activity, 17
// navigation, 18 device and 7 peer entries. A new entry needs the size raised, since too many
// initializers do not compile, while too few would leave empty entries at the end.
inline constexpr std::array<CommandEntry, 120> kCommandCatalogue = {{
    // Connection and login
    {cmd::login, cmd::loginResponse},
    {cmd::ping, cmd::pingResponse},
    {cmd::features, cmd::featuresResponse},
    {{}, cmd::featuresEvent},
    {cmd::serverInfo, cmd::serverInfoResponse},
    {{}, cmd::serverQuitEvent},
    {{}, cmd::serverReadyEvent},
    {{}, cmd::userExpiredEvent},
    {{}, cmd::sessionExpiredEvent},
    {cmd::checkPassword, cmd::checkPasswordResponse},
    {cmd::writePassword, cmd::writePasswordResponse},
    {cmd::userData, cmd::userDataResponse},
    {cmd::userInterface, cmd::userInterfaceResponse},
    {cmd::assetRead, cmd::assetReadResponse},
    {cmd::sideloadRead, cmd::sideloadReadResponse},
    // Components
    {cmd::componentRead, cmd::componentReadResponse},
    {cmd::componentReadAll, cmd::componentReadAllResponse},
    {cmd::componentWrite, cmd::componentWriteResponse},
    {{}, cmd::componentEvent},
    {cmd::command, cmd::commandResponse},
    {cmd::componentHistoryRead, cmd::componentHistoryReadResponse},
    {cmd::componentsHistorySupportedRead, cmd::componentsHistorySupportedReadResponse},
    {{}, cmd::componentsHistorySupportedEvent},
    {cmd::componentsHistoryEnabledRead, cmd::componentsHistoryEnabledReadResponse},
    {cmd::componentsHistoryEnabledWrite, cmd::componentsHistoryEnabledWriteResponse},
    {{}, cmd::componentsHistoryEnabledEvent},
    // Server storage
    {cmd::storageSetString, cmd::storageSetStringResponse},
    {cmd::storageSetBinary, cmd::storageSetBinaryResponse},
    {cmd::storageGetString, cmd::storageGetStringResponse},
    {cmd::storageGetBinary, cmd::storageGetBinaryResponse},
    {{}, cmd::storageSetStringEvent},
    {{}, cmd::storageSetBinaryEvent},
    {cmd::storageDeleteKey, cmd::storageDeleteKeyResponse},
    {cmd::storageDeleteTable, cmd::storageDeleteTableResponse},
    {cmd::storageDeleteDatabase, cmd::storageDeleteDatabaseResponse},
    {cmd::storageSharedSetString, cmd::storageSharedSetStringResponse},
    {cmd::storageSharedSetBinary, cmd::storageSharedSetBinaryResponse},
    {cmd::storageSharedGetString, cmd::storageSharedGetStringResponse},
    {cmd::storageSharedGetBinary, cmd::storageSharedGetBinaryResponse},
    {cmd::storageSharedDeleteKey, cmd::storageSharedDeleteKeyResponse},
    {{}, cmd::storageSharedSetStringEvent},
    {{}, cmd::storageSharedSetBinaryEvent},
    {cmd::storageSharedDeleteTable, cmd::storageSharedDeleteTableResponse},
    {cmd::storageSharedDeleteDatabase, cmd::storageSharedDeleteDatabaseResponse},
    {cmd::writePasswordStorage, cmd::writePasswordStorageResponse},
    {cmd::hasPasswordStorage, cmd::hasPasswordStorageResponse},
    {cmd::checkPasswordStorage, cmd::checkPasswordStorageResponse},
    // Schedules
    {cmd::scheduleEventList, cmd::scheduleEventListResponse},
    {cmd::scheduleEventWrite, cmd::scheduleEventWriteResponse},
    {{}, cmd::scheduleEventWriteEvent},
    {cmd::scheduleEventDelete, cmd::scheduleEventDeleteResponse},
    {{}, cmd::scheduleEventDeleteEvent},
    {cmd::scheduleEventPlay, cmd::scheduleEventPlayResponse},
    {cmd::scheduleEventStop, cmd::scheduleEventStopResponse},
    {cmd::scheduleProgramList, cmd::scheduleProgramListResponse},
    {cmd::scheduleProgramWrite, cmd::scheduleProgramWriteResponse},
    {{}, cmd::scheduleProgramWriteEvent},
    {cmd::scheduleProgramDelete, cmd::scheduleProgramDeleteResponse},
    {{}, cmd::scheduleProgramDeleteEvent},
    {cmd::scheduleNextEventList, cmd::scheduleNextEventListResponse},
    {cmd::scheduleTimeNodeChange, cmd::scheduleTimeNodeChangeResponse},
    {cmd::scheduleTimeNodeList, cmd::scheduleTimeNodeListResponse},
    {{}, cmd::scheduleTimeNodeListEvent},
    // Activities, notifications and timers
    {cmd::activityList, cmd::activityListResponse},
    {cmd::activityClear, cmd::activityClearResponse},
    {{}, cmd::activityEvent},
    {cmd::activityComponentList, cmd::activityComponentListResponse},
    {cmd::activityComponentChange, cmd::activityComponentChange},
    {{}, cmd::activityComponentChangeEvent},
    {cmd::pushNotificationComponentList, cmd::pushNotificationComponentListResponse},
    {cmd::pushNotificationComponentChange, cmd::pushNotificationComponentChange},
    {{}, cmd::pushNotificationComponentChangeEvent},
    {cmd::widgetStateTimerList, cmd::widgetStateTimerListResponse},
    {{}, cmd::widgetStateTimerListEvent},
    {cmd::writeWidgetStateTimer, cmd::writeWidgetStateTimerResponse},
    {cmd::stopWidgetStateTimer, cmd::stopWidgetStateTimerResponse},
    {cmd::playWidgetStateTimer, cmd::playWidgetStateTimerResponse},
    {{}, cmd::widgetStateTimerEvent},
    // Navigation, position and grid scenarios
    {cmd::appNavigationEvent, {}},
    {{}, cmd::appNavigationChange},
    {cmd::gpsPositionRead, cmd::gpsPositionReadResponse},
    {cmd::gpsPositionWrite, cmd::gpsPositionWriteResponse},
    {{}, cmd::gpsPositionEvent},
    {cmd::gridScenarioTreeReadAll, cmd::gridScenarioTreeReadAllResponse},
    {cmd::gridScenarioReadAll, cmd::gridScenarioReadAllResponse},
    {cmd::gridScenarioRead, cmd::gridScenarioReadResponse},
    {cmd::gridScenarioAdd, cmd::gridScenarioAddResponse},
    {{}, cmd::gridScenarioAddEvent},
    {cmd::gridScenarioChange, cmd::gridScenarioChangeResponse},
    {{}, cmd::gridScenarioChangeEvent},
    {cmd::gridScenarioMove, cmd::gridScenarioMoveResponse},
    {{}, cmd::gridScenarioMoveEvent},
    {cmd::gridScenarioRemove, cmd::gridScenarioRemoveResponse},
    {{}, cmd::gridScenarioRemoveEvent},
    {{}, cmd::gridScenarioTreeEvent},
    // Video, intercom and devices
    {cmd::writeGo2Rtc, cmd::writeGo2RtcResponse},
    {{}, cmd::writeGo2RtcEvent},
    {cmd::janusIncomingCallRead, cmd::janusIncomingCallReadResponse},
    {cmd::janusWrite, cmd::janusWriteResponse},
    {{}, cmd::janusEvent},
    {cmd::userSipAccountRead, cmd::userSipAccountReadResponse},
    {cmd::userSipAccountWrite, cmd::userSipAccountWriteResponse},
    {cmd::userSipStateRead, cmd::userSipStateReadResponse},
    {cmd::userSipStateWrite, cmd::userSipStateWriteResponse},
    {cmd::sipCallHistoryRead, cmd::sipCallHistoryReadResponse},
    {cmd::sipCallHistoryClear, cmd::sipCallHistoryClearResponse},
    {{}, cmd::sipCallHistoryEvent},
    {cmd::userJanusMessage, cmd::userJanusMessageResponse},
    {{}, cmd::userJanusEvent},
    {cmd::matterCommission, cmd::matterCommissionResponse},
    {cmd::matterDevicesRead, cmd::matterDevicesReadResponse},
    {cmd::matterDeviceRename, cmd::matterDeviceRenameResponse},
    {cmd::matterDeviceRemove, cmd::matterDeviceRemoveResponse},
    // Peers
    {cmd::peerAccessListRead, cmd::peerAccessListReadResponse},
    {cmd::peerAccessModeWrite, cmd::peerAccessModeWriteResponse},
    {cmd::peerAccessAssign, cmd::peerAccessAssignResponse},
    {cmd::peerAccessUnassign, cmd::peerAccessUnassignResponse},
    {cmd::peerAccessLabelWrite, cmd::peerAccessLabelWriteResponse},
    {{}, cmd::peerAccessEvent},
    {{}, cmd::peerAccessUpdateEvent},
}};

// The name a request is answered under; empty for a name that is not a request or
// whose entry has no answer.
constexpr std::string_view responseOf(std::string_view request) {
    // Without this guard an empty name would match the first event-only entry, {{},
    // featuresEvent}, and return "featuresEvent".
    if (request.empty()) return {};
    // A linear scan of at most 120 entries in table order; being constexpr, a call with a constant
    // argument can also be evaluated at compile time.
    for (const CommandEntry& entry : kCommandCatalogue) {
        // First match wins: responseOf("ping") gives "pingResponse",
        // responseOf("activityComponentChange") gives its own name, and
        // responseOf("appNavigationEvent") gives empty.
        if (entry.request == request) return entry.response;
    }
    // Reached for unknown names and for event names, which appear only in the response column:
    // responseOf("componentEvent") is empty.
    return {};
}

// Ids of widget commands (`msgId`): one counter per session, starting at 1. Used only
// when the server announces the feature widgetCommandUniqueMessageId.
class WidgetCommandIdCounter {
public:
    // Returns the current value, then advances: the first call gives 1, the second 2.
    std::uint64_t next() { return m_next++; }
    // Shows the id the next call to next will hand out, without consuming it.
    std::uint64_t peek() const { return m_next; }
    // After reset the next id is 1 again, so ids issued before the reset can repeat.
    void reset() { m_next = 1; }

private:
    // Starts at 1, so a fresh or reset counter never hands out 0 as its first id.
    std::uint64_t m_next = 1;
};

}  // namespace veltra
