#include "core/domain/tuning_autotune.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace tesmir_core::domain::tuning_autotune;

namespace {

// Inside a test body `Run` names the test's own member function.
using AutoTuneRun = tesmir_core::domain::tuning_autotune::Run;

Said copter(RunEvent e) { return Said{false, std::move(e)}; }
Said plane(RunEvent e) { return Said{true, std::move(e)}; }

TEST(Said, StatusTexts) {
  const std::pair<const char*, std::optional<Said>> cases[] = {
      {"  AutoTune: Roll Rate D Up 45% \n", copter(event::Stage{"raising rate D", Axis::Roll, 45})},
      {"AutoTune: Pitch Angle P Down", copter(event::Stage{"lowering angle P", Axis::Pitch, std::nullopt})},
      {"AutoTune: Yaw(D) Rate FF Up 100%%", copter(event::Stage{"raising feed-forward", Axis::Yaw, 100})},
      {"AutoTune: Roll Rate D Up abc%", copter(event::Stage{"raising rate D", Axis::Roll, std::nullopt})},
      {"AutoTune: Roll Twitch Left 300%", copter(event::Stage{"twitch left", Axis::Roll, std::nullopt})},
      {"AutoTune: Yaw(E) complete", copter(event::AxisDone{Axis::Yaw})},
      {"AutoTune: Started", copter(event::Started{})},
      {"AutoTune: Stopped", copter(event::Stopped{})},
      {"AutoTune: Success", copter(event::Success{})},
      {"AutoTune: Updating Gains", copter(event::Busy{})},
      {"AutoTune: Leveling", copter(event::Busy{})},
      {"AutoTune: Aborting Test", copter(event::Note{"A twitch went too far: it tries again"})},
      {"AutoTune: Paused: Pilot Override Active", copter(event::PilotOverride{})},
      {"AutoTune: pilot overrides active", copter(event::PilotOverride{})},
      {"AutoTune: original gains restored", copter(event::GainsRestored{})},
      {"AutoTune: Saved gains for Roll Pitch", copter(event::Saved{})},
      {"AutoTune: Pilot Testing gains for Roll", copter(event::PilotTesting{})},
      {"AutoTune: Failed to level", copter(event::Failed{"Failed to level"})},
      {"AutoTune: Roll D limit reached", copter(event::Note{"Roll D limit reached"})},
      {"AutoTune: Wing Rate D Up 45%", std::nullopt},
      {"AutoTune: Roll: Rate D Up", std::nullopt},
      {"AutoTune: Roll", std::nullopt},
      {"AutoTune:Roll Rate D Up", std::nullopt},
      {"Started autotune", plane(event::Started{})},
      {"Autotuning roll and pitch", plane(event::Started{})},
      {"Stopped autotune", plane(event::Stopped{})},
      {"Pitch: Finished", plane(event::AxisDone{Axis::Pitch})},
      {"Wing: Finished", std::nullopt},
      {"PitchD: 0.0031", plane(event::Stage{"found the highest D", Axis::Pitch, std::nullopt})},
      {"RollP: 1.5e-2", plane(event::Stage{"found the highest P", Axis::Roll, std::nullopt})},
      {"PitchD: high", std::nullopt},
      {"PitchI: 0.1", std::nullopt},
      {"D: 0.1", std::nullopt},
      {"Arming checks failed", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(said(text), want) << text;
}

TEST(StageWords, KnownStagesAndOthersInLowerCase) {
  EXPECT_EQ(stage_words("Check Tune Frequency Response"), "checking the tune");
  EXPECT_EQ(stage_words("Find Max Gains"), "finding the highest gains");
  EXPECT_EQ(stage_words("Tune Complete"), "done");
  EXPECT_EQ(stage_words("Rate P Up"), "raising rate P");
  EXPECT_EQ(stage_words("Twitch Left"), "twitch left");
  EXPECT_EQ(axes_words({}), "no axis");
  EXPECT_EQ(axes_words({Axis::Pitch}), "Pitch");
  EXPECT_EQ(axes_words({Axis::Yaw, Axis::Roll}), "Yaw and Roll");
  EXPECT_EQ(axes_words({Axis::Roll, Axis::Pitch, Axis::Yaw}), "Roll, Pitch and Yaw");
  EXPECT_EQ(axis_of("Yaw(E)"), Axis::Yaw);
  EXPECT_EQ(axis_of("roll"), std::nullopt);
}

// Feeds texts to a run as the engine does.
Run feed(Controller c, const std::vector<const char*>& texts) {
  Run run;
  run.controller = c;
  for (const char* t : texts) {
    auto s = said(t);
    EXPECT_TRUE(s) << t;
    if (s) run.said(s->event);
  }
  return run;
}

TEST(AutoTuneRun, LinesThroughARun) {
  const struct {
    const char* label;
    Controller c;
    std::vector<const char*> texts;
    const char* want;
  } cases[] = {
      {"started", Controller::Copter, {"AutoTune: Started"}, "Started: it twitches, then levels, again and again"},
      {"stage with percent", Controller::Copter, {"AutoTune: Started", "AutoTune: Roll Rate D Up 45%"},
       "Roll: raising rate D, 45%"},
      {"paused", Controller::Copter, {"AutoTune: Roll Rate D Up 45%", "AutoTune: pilot overrides active"},
       "Paused while you move the sticks"},
      {"resumed", Controller::Copter,
       {"AutoTune: Roll Rate D Up 45%", "AutoTune: pilot overrides active", "AutoTune: Testing"},
       "Roll: raising rate D, 45%"},
      {"axis done clears the stage", Controller::Copter, {"AutoTune: Roll Rate D Up 45%", "AutoTune: Roll complete"},
       "Started: it twitches, then levels, again and again"},
      {"success", Controller::Copter,
       {"AutoTune: Roll complete", "AutoTune: Pitch complete", "AutoTune: Roll complete", "AutoTune: Success"},
       "Roll and Pitch done: land and disarm in AutoTune to keep the new gains"},
      {"hover success", Controller::Hover, {"AutoTune: Yaw complete", "AutoTune: Success"},
       "Yaw done: land and disarm in QAUTOTUNE to keep the new gains"},
      {"switched out before landing", Controller::Copter,
       {"AutoTune: Roll complete", "AutoTune: Pitch complete", "AutoTune: Success", "AutoTune: Stopped"},
       "Roll and Pitch done, flying on the gains from before: switch back to AUTOTUNE to try the new ones, and land "
       "and disarm in it to keep them"},
      {"testing the new gains again", Controller::Copter,
       {"AutoTune: Roll complete", "AutoTune: Success", "AutoTune: Stopped", "AutoTune: Pilot Testing gains for Roll"},
       "Roll done: land and disarm in AutoTune to keep the new gains"},
      {"saved", Controller::Copter, {"AutoTune: Roll complete", "AutoTune: Success", "AutoTune: Saved gains for Roll"},
       "Done: it kept the new gains for Roll"},
      {"saved then restored stays saved", Controller::Copter,
       {"AutoTune: Saved gains for Roll", "AutoTune: original gains restored", "AutoTune: Stopped"},
       "Done: it kept the new gains for no axis"},
      {"stopped early", Controller::Copter, {"AutoTune: Started", "AutoTune: Stopped"},
       "Stopped before it was kept: it flies on the gains from before"},
      {"failed", Controller::Copter, {"AutoTune: Started", "AutoTune: Failed to level", "AutoTune: Stopped"},
       "AutoTune failed: Failed to level"},
      {"new stage after success runs again", Controller::Copter,
       {"AutoTune: Success", "AutoTune: Pitch Rate P Up"}, "Pitch: raising rate P"},
      {"plane stage", Controller::Plane, {"Started autotune", "PitchD: 0.0031"}, "Pitch: found the highest D"},
      {"plane stopped after an axis", Controller::Plane, {"Started autotune", "Roll: Finished", "Stopped autotune"},
       "Done: it kept the new gains for Roll"},
      {"plane stopped before an axis", Controller::Plane, {"Started autotune", "Stopped autotune"},
       "Stopped before it was kept: it flies on the gains from before"},
      {"plane finished", Controller::Plane, {"Roll: Finished", "AutoTune: Success"}, "Roll done: they are kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(feed(c.c, c.texts).line(), c.want);
  }

  AutoTuneRun failed_silently;
  failed_silently.said(event::Failed{""});
  failed_silently.note.reset();
  EXPECT_EQ(failed_silently.line(), "AutoTune failed: it gave no reason");

  AutoTuneRun repeats = feed(Controller::Copter, {"AutoTune: Yaw(E) complete", "AutoTune: Yaw(D) complete"});
  EXPECT_EQ(repeats.done, std::vector<Axis>{Axis::Yaw});
}

TEST(Entry, PositionsSwitchesAndChannel) {
  std::map<std::string, double, std::less<>> values = {
      {"FLTMODE_CH", 5},   {"FLTMODE1", 0},      {"FLTMODE3", 15.2}, {"FLTMODE6", 14.6},
      {"RC7_OPTION", 17},  {"RC16_OPTION", 17.4}, {"RC8_OPTION", 107}, {"FLTMODE2", 22},
  };
  auto reader = [&values](std::string_view name) -> std::optional<double> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
  EXPECT_EQ(entry(driver(Controller::Copter), reader), (Entry{{3, 6}, {7, 16}, 5}));
  EXPECT_EQ(entry(driver(Controller::Plane), reader), (Entry{{}, {8}, 5}));
  EXPECT_EQ(entry(driver(Controller::Hover), reader), (Entry{{2}, {}, 5}));
  for (double ch : {0.0, 17.0, 0.4}) {
    values["FLTMODE_CH"] = ch;
    EXPECT_EQ(entry(driver(Controller::Copter), reader).channel, std::nullopt) << ch;
  }
  values.erase("FLTMODE_CH");
  EXPECT_EQ(entry(driver(Controller::Copter), reader).channel, std::nullopt);
  EXPECT_EQ(driver(Controller::Hover).mode, "QAUTOTUNE");
  EXPECT_EQ(driver(Controller::Plane).strengthParam, "AUTOTUNE_LEVEL");
}

}  // namespace
