#include "core/events.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::events;

namespace {

// One change of every kind, in kind order, in its compact written form.
const char* const kSamples[] = {
    R"({"type":"operatorUpserted","operator":{"id":"op1","name":"Ana","units":"metric","coordinateFormat":")"
    R"(decimal","altitudeFrame":"above-home","layout":{"paneOpen":true,"dock":{"type":"split","direction":")"
    R"(column","children":[{"size":560,"node":{"type":"split","direction":"row","children":[{"size":500,"no)"
    R"(de":{"type":"group","tabs":[{"id":"map","kind":"map"}],"active":0}},{"size":500,"node":{"type":"grou)"
    R"(p","tabs":[{"id":"map-3d","kind":"map-3d"}],"active":0}}]}},{"size":440,"node":{"type":"group","tabs)"
    R"(":[{"id":"control","kind":"control"}],"active":0}}]},"saved":[{"id":"preset-simple","name":"Simple",)"
    R"("dock":{"type":"split","direction":"column","children":[{"size":560,"node":{"type":"split","directio)"
    R"(n":"row","children":[{"size":500,"node":{"type":"group","tabs":[{"id":"map","kind":"map"}],"active":)"
    R"(0}},{"size":500,"node":{"type":"group","tabs":[{"id":"map-3d","kind":"map-3d"}],"active":0}}]}},{"si)"
    R"(ze":440,"node":{"type":"group","tabs":[{"id":"control","kind":"control"}],"active":0}}]},"preset":{")"
    R"(kind":"simple","version":15,"base":{"type":"split","direction":"column","children":[{"size":560,"nod)"
    R"(e":{"type":"split","direction":"row","children":[{"size":500,"node":{"type":"group","tabs":[{"id":"m)"
    R"(ap","kind":"map"}],"active":0}},{"size":500,"node":{"type":"group","tabs":[{"id":"map-3d","kind":"ma)"
    R"(p-3d"}],"active":0}}]}},{"size":440,"node":{"type":"group","tabs":[{"id":"control","kind":"control"})"
    R"(],"active":0}}]}}}],"arranged":false,"flightOpened":true,"current":"preset-simple"},"placeSearch":tr)"
    R"(ue,"basemap":"imagery","shortcuts":{},"skippedConfirmations":[],"version":1}})",
    R"({"type":"operatorRemoved","id":"op1"})",
    R"({"type":"threadUpserted","thread":{"id":"th1","title":"Survey","titleState":"fixed","model":"gpt-6-sol",)"
    R"("autoApprove":false,"createdAtUs":1,"updatedAtUs":2,"version":1,"sortKey":"V","pinned":false,"archived":false}})",
    R"({"type":"itemUpserted","item":{"id":"it1","threadId":"th1","index":0,"kind":"userMessage","status":"completed",)"
    R"("text":"Take off \"now\"\n\u0001","createdAtUs":1,"version":1}})",
    R"({"type":"folderUpserted","folder":{"id":"fo1","name":"Fields","sortKey":"k","createdAtUs":1,"version":1}})",
    R"({"type":"linkUpserted","link":{"id":"li1","name":"SiK","kind":{"type":"udp-listen","host":"0.0.0.0","port":14550},)"
    R"("policy":"read","topology":"auto","status":"configured","keepAlive":false,"createdAtUs":1700000000000000,"version":1}})",
    R"({"type":"linkRemoved","id":"l1"})",
    R"({"type":"vehicleUpserted","vehicle":{"id":"v1","name":"Kestrel","aliases":[],"linkId":"li1","peer":"127.0.0.1:14550",)"
    R"("systemId":1,"componentIds":[1],"autopilot":"Ardupilotmega","vehicleType":"Quadrotor","presence":"online",)"
    R"("lastHeartbeatUs":1700000000000000,"armed":false,"saved":true,"dismissed":false,"version":3}})",
    R"({"type":"vehicleRemoved","id":"v1"})",
    R"({"type":"receiptUpserted","receipt":{"id":"rc1","vehicleId":"v1","command":{"type":"arm"},"status":")"
    R"(accepted","sentWithoutRecentHeartbeat":false,"forced":false,"attempts":1,"clientId":"c1","createdAtU)"
    R"(s":1,"version":1}})",
    R"({"type":"notificationUpserted","notification":{"id":"no0123456789abcdef","severity":"warning",)"
    R"("kind":"persistent","state":"active","subject":{"type":"vehicle","id":"v1"},"title":"Battery low",)"
    R"("createdAtUs":1,"version":1}})",
    R"({"type":"clientUpserted","client":{"id":"cl1","name":"CLI","kind":"operator-cli","executable":"/usr/bin/tesmir",)"
    R"("capabilities":["read","control"],"createdAtUs":1700000000000000,"version":2}})",
    R"({"type":"clientRemoved","id":"cl1"})",
    R"({"type":"approvalUpserted","approval":{"id":"ap1","clientId":"cl1","clientName":"CLI","capability":"terminal",)"
    R"("method":"terminal/open","summary":"Open a terminal","preflight":[{"id":"tesmir:plan","title":"Plan",)"
    R"("status":"fail"}],"shellCommand":"ls","state":"allowed","remember":"once","deadlineUs":2,"createdAtUs":1,)"
    R"("version":3}})",
    R"({"type":"parameterSetUpserted","set":{"vehicleId":"v1","status":"synced","count":812,)"
    R"("syncedAtUs":1700000000000000}})",
    R"({"type":"parametersReplaced","set":{"vehicleId":"v1","status":"downloading","count":2,)"
    R"("progress":{"done":1,"total":2,"attempt":1,"atUs":1,"upload":false}},"parameters":[{"vehicleId":"v1",)"
    R"("name":"ARMING_CHECK","value":1.0,"kind":"int32"},{"vehicleId":"v1","name":"WPNAV_SPEED","value":500.5,)"
    R"("kind":"real32","default":500.0}],"removed":["OLD_P"]})",
    R"({"type":"parameterChanged","parameter":{"vehicleId":"v1","name":"ARMING_CHECK","value":0.0,"kind":"int32"}})",
    R"({"type":"missionUpserted","mission":{"vehicleId":"v1","items":[],"status":"unknown","version":1}})",
    R"({"type":"controllerUpserted","controller":{"id":"gc1","name":"Xbox","connected":false,"mode":"pinned)"
    R"(","mappingId":"im1","version":1}})",
    R"({"type":"controllerRemoved","id":"gc1"})",
    R"({"type":"inputMappingUpserted","mapping":{"id":"im1","name":"Mode 2","roll":{"axis":"right-stick-x",)"
    R"("inverted":false},"pitch":{"axis":"right-stick-y","inverted":true},"yaw":{"axis":"left-stick-x","inv)"
    R"(erted":false},"throttle":{"axis":"left-stick-y","inverted":true},"deadzone":0.05,"buttons":[],"versi)"
    R"(on":1}})",
    R"({"type":"inputMappingRemoved","id":"im1"})",
    R"({"type":"settingsChanged","settings":{"includeBeta":false,"simulatorLogRetentionDays":null,"simulatorLogMaxBytes":0,)"
    R"("storageCleanupChosen":false,"simulatorCleanupTold":false,"launchAction":"window","usageAnalytics":true,)"
    R"("shareConversations":false,"shareFlightData":false,"videoRecording":"while-armed","videoReencoder":"automatic",)"
    R"("agentCameras":"ask","showInMenuBar":true,"startAtLogin":false,"messageNotifySeverity":4,)"
    R"("startAtLoginSuggested":false,"liveSharing":true,"supervisionGraceS":10,"gcsSystemId":255,)"
    R"("uploadFlightLogs":false,"saveFlights":false,"uploadWhileArmed":true,"uploadVideoWhileFlying":false,)"
    R"("syncContent":"logs","waitForUnmetered":true,"syncMerged":true,"recreateSimulations":false,"trafficAlertM":2000,)"
    R"("trafficAlertUpM":300,"batteryLowPct":20,"batteryCriticalPct":10,"controllerRumble":true,)"
    R"("trafficControls":{"rangeM":10000,"limitRange":true,"heightM":1000,"limitHeight":true,"allVehicles":true,)"
    R"("vehicleIds":[],"deviceLocation":false,"sites":[],"alwaysLabel":false,"refreshS":30,"alertsEnabled":true},)"
    R"("terrainDataset":"alos","version":7}})",
    R"({"type":"pluginUpserted","plugin":{"id":"pl1","name":"Spray","version":"1.0","path":"/p","wasm":"spray.wasm",)"
    R"("capabilities":["read"],"abi":1,"subscribe":{},"sends":[],"commands":[],"status":"running","panels":[],)"
    R"("revision":1}})",
    R"({"type":"pluginRemoved","id":"pl1"})",
    R"({"type":"pluginPublished","plugin":{"id":"pl1","name":"Spray","version":"1.0","digest":"ab12",)"
    R"("capabilities":["read"],"atUs":1}})",
    R"({"type":"pluginDeclined","id":"pl1","digest":"ab12"})",
    R"({"type":"pluginCalled","plugin_id":"pl1","command":"spray","vehicle_id":"v1","params":"{\"rate\":2}"})",
    R"({"type":"placeUpserted","place":{"id":"pc1","name":"Home field","latitudeDeg":47.3977,"longitudeDeg")"
    R"(:8.5456,"createdAtUs":1,"version":1}})",
    R"({"type":"placeRemoved","id":"pc1"})",
    R"({"type":"markerUpserted","marker":{"id":"mk1","name":"Tree","look":"pin","latitudeDeg":-33.9,"longit)"
    R"(udeDeg":151.2,"createdAtUs":1,"version":1}})",
    R"({"type":"markerRemoved","id":"mk1"})",
    R"({"type":"planSaved","plan":{"id":"pn1","name":"Grid","vehicleType":"multicopter","autopilot":"ardupi)"
    R"(lot","frame":"above-terrain","items":[],"fence":{"polygons":[],"circles":[],"settings":{}},"rally":[)"
    R"(],"nextAltitudeM":30.0,"minClearanceM":0.0,"labels":[],"notes":"","madeBy":"person","createdAtUs":1,)"
    R"("changedAtUs":1,"uploads":[],"undo":0,"redo":0,"version":1},"revision":{"kind":"none"}})",
    R"({"type":"planRemoved","id":"pn1"})",
    R"({"type":"flightUpserted","flight":{"id":"fl1","vehicleId":"v1","vehicleName":"Kestrel","vehicleType":"Quadrotor",)"
    R"("armedAtUs":1700000000000000,"end":"open","airUs":0,"version":1}})",
    R"({"type":"operationUpserted","operation":{"id":"oc1","flightIds":["fl1"],"fromUs":1,"toUs":2,"version":1}})",
    R"({"type":"operationRemoved","id":"oc1"})",
    R"({"type":"flightRemoved","id":"fl1"})",
    R"({"type":"flightForgotten","id":"fl1"})",
    R"({"type":"flightReplaced","old_id":"fl1","flight":{"id":"fl2","vehicleId":"v1","vehicleName":"Kestrel",)"
    R"("vehicleType":"Quadrotor","armedAtUs":1,"end":"open","airUs":0,"version":2}})",
    R"({"type":"baselineUpserted","baseline":{"id":"bl1","vehicleId":"v1","name":"Factory","setBy":"Ana",)"
    R"("values":{"ARMING_CHECK":1.0},"createdAtUs":1,"version":1}})",
    R"({"type":"baselineRemoved","id":"bl1"})",
    R"({"type":"savedParamsUpserted","set":{"id":"sp1","vehicleId":"v1","name":"tuned","origin":"tuning",)"
    R"("savedBy":"Ana","savedAtUs":1,"values":{"ATC_RAT_RLL_P":0.135},"version":1}})",
    R"({"type":"savedParamsRemoved","id":"sp1"})",
    R"({"type":"missionRecorded","record":{"id":"mr1","vehicleId":"v1","items":[],"origin":{"kind":"found"})"
    R"(,"firstSeenUs":1,"lastSeenUs":1,"times":1,"seq":1}})",
    R"({"type":"snapshotUpserted","snapshot":{"id":"sn1","name":"Field","vehicle":"multicopter","latitudeDeg":47.3977,)"
    R"("longitudeDeg":8.5456,"groundAltitudeM":408.0,"heightM":0.0,"headingDeg":90.0,"groundSpeedMps":0.0,)"
    R"("armed":false,"createdAtUs":1,"version":1}})",
    R"({"type":"snapshotRemoved","id":"sn1"})",
    R"({"type":"historyUpserted","entry":{"id":"h1","vehicleId":"v1","kind":{"type":"note","text":"Props changed"},)"
    R"("happenedAtUs":1,"writtenAtUs":2,"author":{"clientName":"CLI"},"version":1}})",
    R"({"type":"historyCleared","vehicle_id":"v1"})",
    R"({"type":"paramDefinitionsChosen","definitions":{"vehicleId":"v1","status":"ready","firmware":"ArduCopter",)"
    R"("setId":"ardupilot-4.5","title":"Copter 4.5.7","matched":"exact"}})",
    R"({"type":"ownSetUpserted","set":{"id":"os1","label":"mine","firmware":"ArduCopter","parameterCount":12,)"
    R"("addedAtUs":1}})",
    R"({"type":"ownSetRemoved","id":"os1"})",
    R"({"type":"dialectUpserted","dialect":{"id":"d1","label":"custom","files":["custom.xml"],"messages":[],)"
    R"("unchanged":0,"addedAtUs":1,"updatedAtUs":1}})",
    R"({"type":"dialectRemoved","id":"d1"})",
    R"({"type":"firmwareProfileUpserted","profile":{"id":"fp1","url":"https://build.example.com/fp1.json",)"
    R"("label":"CubeOrange fork","addedAtUs":1,"updatedAtUs":1}})",
    R"({"type":"firmwareProfileRemoved","id":"fp1"})",
    R"({"type":"syncChanged","sync":{"enabled":true,"activation":"pick","skipped":["chats"],"deviceId":"dv0123456789abcdef",)"
    R"("exportedThrough":12,"exported":10,"pulledThrough":4,"pulled":4,"lastSyncedAtUs":1700000000000000,)"
    R"("tooLarge":[{"entity":"plan","id":"pl1","bytes":2000000,"maxBytes":1048576}],"version":3}})",
    R"({"type":"edgeConnection","connected":false,"detail":"The server closed the connection."})",
    R"({"type":"fileTransferUpserted","transfer":{"id":"fd1","vehicleId":"v1","direction":"download",)"
    R"("path":"/APM/LOGS/1.BIN","name":"1.BIN","done":0,"state":"queued","startedAtUs":1,"updatedAtUs":1}})",
    R"({"type":"fileTransferRemoved","id":"ft1"})",
    R"({"type":"practiceAttemptUpserted","attempt":{"id":"pa0123456789abcdef","exerciseId":"fly-there",)"
    R"("exerciseVersion":1,"vehicleId":"v1","linkId":"l1","state":"running","step":0,"homeLatitudeDeg":47.3977,)"
    R"("homeLongitudeDeg":8.5456,"startedAtUs":1,"stepStartedAtUs":1,"version":1}})",
    R"({"type":"watchLinkCreated","link":"wl1","vehicle":"v1","expires_at_ms":1700003600000})",
    R"({"type":"watchLinkRevoked","link":"wl1"})",
    R"({"type":"flightStored","recording":"rec1","chunks":4294967295,"bytes":18446744073709551615})",
    R"({"type":"videoLost","recording":"rec1","from_us":1000000,"to_us":2000000,"evicted":true})",
    R"({"type":"libraryUpserted","vehicle":{"id":"v1","name":"Kestrel","autopilot":"Ardupilotmega","vehicleType":"Quadrotor",)"
    R"("colour":"teal","dialects":{"type":"chosen","ids":["d1"]},"device":"dv0123456789abcdef","updatedAtUs":1700000000000000}})",
    R"({"type":"linkLibraryUpserted","link":{"id":"li1","name":"Telemetry","kind":{"type":"udp-listen","host":"0.0.0.0","port":14550},)"
    R"("policy":"read","topology":"auto","carries":"mavlink","device":"dv0123456789abcdef","updatedAtUs":1700000000000000}})",
    R"({"type":"linkLibraryRemoved","id":"ll1"})",
    R"({"type":"cameraShared","camera":{"id":"sc1","name":"Gate","urls":["rtsp://10.0.0.2/stream"],"logins":[0]}})",
    R"({"type":"cameraLibraryUpserted","camera":{"id":"lc1","name":"Gate","urls":["rtsp://10.0.0.2/stream"],"udpPort":5600,)"
    R"("device":"dv0123456789abcdef","version":2,"updatedAtUs":1700000000000000}})",
    R"({"type":"cameraLibraryRemoved","id":"lc1"})",
    R"({"type":"videoSourceUpserted","source":{"id":"vs1","name":"Gate","port":5600,"sender":"","container":"ts",)"
    R"("state":"receiving","counters":{"bitrateBps":0,"datagrams":0,"pictures":0,"keyframes":0,"recoveryPoints":0,)"
    R"("lost":0,"damaged":0,"pesLengthMismatches":0,"pesLengthMaxExcess":0,"nalsDropped":0,"klv":0,"klvBad":0},)"
    R"("firstSeenUs":1,"changedAtUs":1,"version":1}})",
    R"({"type":"videoSourceRemoved","id":"vs1","here_only":true})",
    R"({"type":"cameraUpserted","camera":{"id":"v1/100","vehicleId":"v1","componentId":100,"present":true,"version":1}})",
    R"({"type":"cameraRemoved","id":"cam1"})",
    R"({"type":"gimbalUpserted","gimbal":{"id":"v1/1/154","vehicleId":"v1","componentId":1,"deviceId":154,"present":true,)"
    R"("capabilities":0,"limits":{},"holder":"unknown","retracted":false,"neutral":false,"failureFlags":0,"version":1}})",
    R"({"type":"gimbalRemoved","id":"g1"})",
    R"({"type":"videoRecordingUpserted","recording":{"id":"vr1","sourceId":"vs1","startedAtUs":1,"durationUs":0,"bytes":0,)"
    R"("state":"recording","trigger":"by-hand","version":1}})",
    R"({"type":"videoPhotoUpserted","photo":{"id":"ph1","sourceId":"vs1","takenAtUs":1,"fileName":"ph1.jpg","bytes":10,)"
    R"("width":640,"height":480,"version":1}})",
    R"({"type":"videoRecordingRemoved","id":"vr1"})",
    R"({"type":"videoPhotoRemoved","id":"ph1"})",
    R"({"type":"setupUpdated","setup":{"vehicleId":"v1","kind":"compass","step":"running","progress":0,)"
    R"("startedAtUs":1,"updatedAtUs":1,"version":1}})",
    R"({"type":"preflightUpdated","preflight":{"vehicleId":"v1","checks":[],"settings":{},"evaluating":true,)"
    R"("updatedAtUs":1,"version":1}})",
    R"({"type":"checklistUpdated","checklist":{"vehicleId":"v1","steps":[],"updatedAtUs":1,"version":1}})",
    R"({"type":"terminalOpened","terminal":{"id":"tm0123456789ab","vehicleId":"v1","computerId":"cc1",)"
    R"("clientId":"c1","clientName":"Laptop","kind":"interactive","openedAtUs":1}})",
    R"({"type":"terminalEnded","id":"t1","end":"exited","exit_status":-1})",
    R"({"type":"computerRunUpserted","run":{"id":"tm0123456789ab","vehicleId":"v1","vehicleName":"Hawk",)"
    R"("computerId":"cc1","computerName":"Pi","clientId":"agent","clientName":"Tesmir agent","shellCommand":"uptime",)"
    R"("shownFirst":false,"deadlineS":60,"startedAtUs":1,"leftOutBytes":0}})",
};
constexpr std::size_t kKinds = std::size(kChangeWords);
static_assert(std::size(kSamples) == kKinds);
static_assert(kKinds == 87);

std::string event_line(std::size_t i, std::string_view change) {
  const char* actor =
      i % 2 == 0 ? R"({"clientId":"cl1"})"
                 : R"({"clientId":"cl1","operatorId":"op1","identity":{"operatorName":"Ana","accountId":"ac1"}})";
  return fmt::format(R"({{"seq":{},"tsUs":{},"actor":{},"change":{}}})", i + 1, 1700000000000000 + i, actor, change);
}

// The object's members after "type", as a generic value in their order.
json::Array members_after_type(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v);
  json::Array out;
  for (const auto& [key, value] : v->as_object())
    if (key != "type") out.push_back(value);
  return out;
}

TEST(ChangeJson, EveryKindSurvivesAJournalLine) {
  for (std::size_t i = 0; i < kKinds; ++i) {
    SCOPED_TRACE(kSamples[i]);
    const std::string line = event_line(i, kSamples[i]);
    auto event = json::from_string<Event>(line);
    ASSERT_TRUE(event) << event.error().text();
    EXPECT_EQ(event->change.index(), i);
    const std::string written = json::to_string(*event);
    EXPECT_EQ(written, line);
    auto again = json::from_string<Event>(written);
    ASSERT_TRUE(again) << again.error().text();
    EXPECT_EQ(*again, *event);
    EXPECT_EQ(json::to_string(*again), line);
  }
}

TEST(ChangeJson, TableWordsMatchTheKinds) {
  for (std::size_t i = 0; i < kKinds; ++i)
    EXPECT_EQ(std::string_view(kSamples[i]).substr(0, 10 + kChangeWords[i].size()),
              fmt::format(R"({{"type":"{}")", kChangeWords[i]));
}

// Other spellings of each sample read as the same change: the kind's index as
// tag, the tag last, the array form with a word or an index, a generic value.
TEST(ChangeJson, EveryKindReadsFromEveryForm) {
  for (std::size_t i = 0; i < kKinds; ++i) {
    SCOPED_TRACE(kSamples[i]);
    const auto expected = json::from_string<Change>(kSamples[i]);
    ASSERT_TRUE(expected) << expected.error().text();
    const std::string_view sample = kSamples[i];
    const std::string tag = fmt::format(R"("type":"{}")", kChangeWords[i]);
    const std::string rest(sample.substr(1 + tag.size() + 1, sample.size() - tag.size() - 3));
    json::Array by_word{json::Value(kChangeWords[i])};
    json::Array by_index{json::Value(i)};
    for (auto& v : members_after_type(sample)) {
      by_word.push_back(v);
      by_index.push_back(v);
    }
    std::string word_array, index_array;
    json::write_value(word_array, by_word);
    json::write_value(index_array, by_index);
    const std::string forms[] = {
        fmt::format(R"({{"type":{},{}}})", i, rest),
        fmt::format(R"({{{},{}}})", rest, tag),
        fmt::format(R"({{"unknownMember":[1,{{"type":"x"}}],{},{}}})", rest, tag),
        word_array,
        index_array,
    };
    for (const auto& form : forms) {
      auto got = json::from_string<Change>(form);
      ASSERT_TRUE(got) << form << ": " << got.error().text();
      EXPECT_EQ(*got, *expected) << form;
      EXPECT_EQ(json::to_string(*got), sample) << form;
    }
    auto generic = json::parse(sample);
    ASSERT_TRUE(generic);
    auto from_value = json::from_value<Change>(*generic);
    ASSERT_TRUE(from_value) << from_value.error().text();
    EXPECT_EQ(*from_value, *expected);
  }
}

TEST(ChangeJson, WritingLeavesOutWhatIsAbsent) {
  tesmir_core::domain::parameter::ParameterSet set;
  set.vehicleId = "v1";
  tesmir_core::domain::parameter::Parameter a;
  a.vehicleId = "v1";
  a.name = "A";
  a.value = 1;
  const std::pair<Change, const char*> table[] = {
      {LinkRemoved{"L"}, R"({"type":"linkRemoved","id":"L"})"},
      {ParametersReplaced{set, {a}, {}},
       R"({"type":"parametersReplaced","set":{"vehicleId":"v1","status":"unknown","count":0},)"
       R"("parameters":[{"vehicleId":"v1","name":"A","value":1.0,"kind":"real32"}]})"},
      {ParametersReplaced{set, {}, {"B"}},
       R"({"type":"parametersReplaced","set":{"vehicleId":"v1","status":"unknown","count":0},"parameters":[],)"
       R"("removed":["B"]})"},
      {VideoSourceRemoved{"vs1", false}, R"({"type":"videoSourceRemoved","id":"vs1"})"},
      {VideoSourceRemoved{"vs1", true}, R"({"type":"videoSourceRemoved","id":"vs1","here_only":true})"},
      {TerminalEnded{"t1", tesmir_core::domain::terminal::TerminalEnd::HungUp, std::nullopt},
       R"({"type":"terminalEnded","id":"t1","end":"hung-up"})"},
      {PluginCalled{"pl1", "spray", std::nullopt, "{}"},
       R"({"type":"pluginCalled","plugin_id":"pl1","command":"spray","params":"{}"})"},
      {WatchLinkCreated{"wl1", std::nullopt, 5}, R"({"type":"watchLinkCreated","link":"wl1","expires_at_ms":5})"},
      {WatchLinkRevoked{std::nullopt}, R"({"type":"watchLinkRevoked"})"},
      {EdgeConnection{true, std::nullopt}, R"({"type":"edgeConnection","connected":true})"},
  };
  for (const auto& [change, text] : table) {
    EXPECT_EQ(json::to_string(change), text);
    auto back = json::from_string<Change>(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, change) << text;
  }
}

// Inputs with members left out, or given as null, read as the written form.
TEST(ChangeJson, ReadingFillsWhatIsMissing) {
  const std::pair<const char*, const char*> table[] = {
      {R"({"type":"terminalEnded","id":"t1","end":"stopped","exit_status":null})",
       R"({"type":"terminalEnded","id":"t1","end":"stopped"})"},
      {R"({"type":"parametersReplaced","set":{"vehicleId":"v1","status":"synced","count":0,"detail":null},)"
       R"("parameters":[],"removed":[]})",
       R"({"type":"parametersReplaced","set":{"vehicleId":"v1","status":"synced","count":0},"parameters":[]})"},
      {R"({"type":"videoSourceRemoved","id":"vs1","here_only":false})", R"({"type":"videoSourceRemoved","id":"vs1"})"},
      {R"({"type":"pluginCalled","vehicle_id":null,"params":"{}","command":"c","plugin_id":"p"})",
       R"({"type":"pluginCalled","plugin_id":"p","command":"c","params":"{}"})"},
      {R"(["watchLinkCreated","wl1",null,5])", R"({"type":"watchLinkCreated","link":"wl1","expires_at_ms":5})"},
      {R"([62])", R"({"type":"watchLinkRevoked"})"},
      {R"([72,"vs1"])", R"({"type":"videoSourceRemoved","id":"vs1"})"},
      {" { \"id\" : \"L\" ,\n \"type\" : \"linkRemoved\" } ", R"({"type":"linkRemoved","id":"L"})"},
  };
  for (auto [input, written] : table) {
    auto got = json::from_string<Change>(input);
    ASSERT_TRUE(got) << input << ": " << got.error().text();
    EXPECT_EQ(json::to_string(*got), written) << input;
  }
}

std::string all_words() {
  std::string out;
  for (auto w : kChangeWords) out += fmt::format("{}`{}`", out.empty() ? "" : ", ", w);
  return out;
}

TEST(ChangeJson, ReadingFailures) {
  const std::pair<std::string, std::string> table[] = {
      {"5", "invalid type: integer `5`, expected internally tagged enum Change"},
      {R"("linkRemoved")", R"(invalid type: string "linkRemoved", expected internally tagged enum Change)"},
      {R"({"id":"L"})", "missing field `type`"},
      {R"({"type":"linkRemoved","id":"L","type":"linkRemoved"})", "duplicate field `type`"},
      {R"({"type":"LinkUpserted","link":{}})", "unknown variant `LinkUpserted`, expected one of " + all_words()},
      {R"({"type":"link_upserted","link":{}})", "unknown variant `link_upserted`, expected one of " + all_words()},
      {R"({"type":87,"id":"L"})", "invalid value: integer `87`, expected variant index 0 <= i < 87"},
      {R"({"type":-1,"id":"L"})", "invalid type: integer `-1`, expected variant identifier"},
      {R"({"type":5.0,"link":{}})", "invalid type: floating point `5`, expected variant identifier"},
      {R"({"type":null,"id":"L"})", "invalid type: null, expected variant identifier"},
      {R"({"type":"linkRemoved"})", "missing field `id`"},
      {R"({"type":"linkRemoved","id":"a","id":"b"})", "duplicate field `id`"},
      {R"({"type":"linkRemoved","id":7})", "invalid type: integer `7`, expected a string"},
      {R"({"type":"vehicleUpserted"})", "missing field `vehicle`"},
      {R"({"type":"flightStored","recording":"r","chunks":4294967296,"bytes":1})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"type":"videoLost","recording":"r","from_us":1.5,"to_us":2,"evicted":false})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"type":"terminalEnded","id":"t","end":"exited","exit_status":2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"type":"videoSourceRemoved","id":"v","here_only":null})", "invalid type: null, expected a boolean"},
      {R"({"type":"clientUpserted","client":{"id":"c","name":"n","kind":"shell","createdAtUs":1,"version":1}})",
       "missing field `capabilities`"},
      {R"({"type":"approvalUpserted","approval":{"id":"a","clientId":"c","clientName":"n","capability":"read",)"
       R"("method":"m","summary":"s","state":"pending","remember":"never","deadlineUs":1,"createdAtUs":1,"version":1}})",
       "unknown variant `never`, expected one of `once`, `connection`, `always`"},
      {"[]", "missing field `type`"},
      {R"(["linkRemoved"])", "invalid length 0, expected struct variant Change::LinkRemoved with 1 element"},
      {R"([39,"fl1"])", "invalid length 1, expected struct variant Change::FlightReplaced with 2 elements"},
      {R"(["linkRemoved","L","extra"])", "trailing characters"},
  };
  for (const auto& [input, message] : table) {
    auto got = json::from_string<Change>(input);
    ASSERT_FALSE(got) << input;
    EXPECT_EQ(got.error().message, message) << input;
  }
}

TEST(ChangeJson, GenericValueOrdersMembersByName) {
  const Change change = PluginCalled{"pl1", "spray", "v1", "{}"};
  std::string text;
  json::write_value(text, json::to_value(change));
  EXPECT_EQ(text, R"({"command":"spray","params":"{}","plugin_id":"pl1","type":"pluginCalled","vehicle_id":"v1"})");
  auto back = json::from_value<Change>(json::to_value(change));
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, change);
}

TEST(ActorJson, WritesOnlyWhatIsPresent) {
  const std::pair<Actor, const char*> table[] = {
      {Actor{"cl1", std::nullopt, std::nullopt}, R"({"clientId":"cl1"})"},
      {Actor{"cl1", "op1", std::nullopt}, R"({"clientId":"cl1","operatorId":"op1"})"},
      {Actor{"cl1", "op1", ActorIdentity{"Ana", std::nullopt}},
       R"({"clientId":"cl1","operatorId":"op1","identity":{"operatorName":"Ana"}})"},
      {Actor{"cl1", std::nullopt, ActorIdentity{"Ana", "ac1"}},
       R"({"clientId":"cl1","identity":{"operatorName":"Ana","accountId":"ac1"}})"},
      {fixed_actor(fixed::kDataPlane), R"({"clientId":"data-plane"})"},
      {fixed_actor(fixed::kTesmir), R"({"clientId":"Tesmir"})"},
  };
  for (const auto& [actor, text] : table) {
    EXPECT_EQ(json::to_string(actor), text);
    auto back = json::from_string<Actor>(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, actor);
  }
}

TEST(ActorJson, ReadingNullsArraysAndUnknownMembers) {
  const std::pair<const char*, Actor> table[] = {
      {R"({"clientId":"cl1","operatorId":null,"identity":null})", Actor{"cl1", std::nullopt, std::nullopt}},
      {R"({"identity":{"operatorName":"Ana","accountId":null},"clientId":"cl1","role":"x"})",
       Actor{"cl1", std::nullopt, ActorIdentity{"Ana", std::nullopt}}},
      {R"(["cl1"])", Actor{"cl1", std::nullopt, std::nullopt}},
      {R"(["cl1","op1",["Ana","ac1"]])", Actor{"cl1", "op1", ActorIdentity{"Ana", "ac1"}}},
  };
  for (const auto& [text, actor] : table) {
    auto got = json::from_string<Actor>(text);
    ASSERT_TRUE(got) << text << ": " << got.error().text();
    EXPECT_EQ(*got, actor) << text;
  }
  auto no_name = json::from_string<Actor>(R"({"clientId":"c","identity":{"accountId":"a"}})");
  ASSERT_FALSE(no_name);
  EXPECT_EQ(no_name.error().message, "missing field `operatorName`");
}

const char* const kLinkRemovedLine =
    R"({"seq":7,"tsUs":1700000000000000,"actor":{"clientId":"cl1"},"change":{"type":"linkRemoved","id":"L"}})";

TEST(EventJson, ReadsEquivalentForms) {
  const char* inputs[] = {
      R"({"change":{"id":"L","type":"linkRemoved"},"actor":{"clientId":"cl1"},"tsUs":1700000000000000,"seq":7})",
      R"({"seq":7,"tsUs":1700000000000000,"note":{"a":[1,2]},"actor":{"clientId":"cl1"},"change":{"type":6,"id":"L"}})",
      R"([7,1700000000000000,["cl1"],["linkRemoved","L"]])",
  };
  for (const char* input : inputs) {
    auto got = json::from_string<Event>(input);
    ASSERT_TRUE(got) << input << ": " << got.error().text();
    EXPECT_EQ(json::to_string(*got), kLinkRemovedLine) << input;
  }
}

TEST(EventJson, ReadingFailures) {
  const std::pair<const char*, const char*> table[] = {
      {R"({"seq":7,"tsUs":1,"actor":{"clientId":"c"}})", "missing field `change`"},
      {R"({"seq":7,"tsUs":1,"actor":{"clientId":"c"},"change":{"id":"L"}})", "missing field `type`"},
      {R"({"seq":7,"tsUs":1,"change":{"type":"linkRemoved","id":"L"}})", "missing field `actor`"},
      {R"({"seq":7,"seq":8,"tsUs":1,"actor":{"clientId":"c"},"change":{"type":"linkRemoved","id":"L"}})",
       "duplicate field `seq`"},
      {R"({"seq":-1,"tsUs":1,"actor":{"clientId":"c"},"change":{"type":"linkRemoved","id":"L"}})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"seq":1.5,"tsUs":1,"actor":{"clientId":"c"},"change":{"type":"linkRemoved","id":"L"}})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"seq":1,"tsUs":2.0,"actor":{"clientId":"c"},"change":{"type":"linkRemoved","id":"L"}})",
       "invalid type: floating point `2`, expected u64"},
      {R"({"seq":1,"tsUs":18446744073709551616,"actor":{"clientId":"c"},"change":{"type":"linkRemoved","id":"L"}})",
       "invalid type: floating point `18446744073709552000`, expected u64"},
      {R"({"seq":"1","tsUs":1,"actor":{"clientId":"c"},"change":{"type":"linkRemoved","id":"L"}})",
       R"(invalid type: string "1", expected u64)"},
      {R"([7,1,["c"]])", "invalid length 3, expected struct Event with 4 elements"},
      {"null", "invalid type: null, expected struct Event"},
  };
  for (auto [input, message] : table) {
    auto got = json::from_string<Event>(input);
    ASSERT_FALSE(got) << input;
    EXPECT_EQ(got.error().message, message) << input;
  }
}

TEST(EventJson, ErrorsInsideTheChangeCarryAPosition) {
  auto got = json::from_string<Event>(R"({"seq":1,"tsUs":1,"actor":{"clientId":"c"},"change":{"type":"linkRemoved"}})");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(), "missing field `id` at line 1 column 74");
}

}  // namespace
