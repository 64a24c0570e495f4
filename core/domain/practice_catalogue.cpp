// The built-in practice exercises, in catalogue order. Generated from the
// exercise table by a script run by hand; edit the texts here with care: the
// catalogue test reads every one of them.

#include "core/domain/practice.hpp"

namespace tesmir_core::domain::practice {

namespace {

constexpr std::string_view kTexts[] = {
    R"json({
  "id": "read-the-panel",
  "version": 1,
  "title": "Read the panel",
  "audience": "first-flight",
  "vehicles": ["multicopter"],
  "px4": true,
  "goal": "Answer three questions from Telemetry: how high it is, its mode and its battery.",
  "start": { "heightM": 60 },
  "questions": [
    {
      "id": "height",
      "text": "How high is it above home?",
      "reads": "height-above-home",
      "tolerance": 5,
      "unit": "m"
    },
    { "id": "mode", "text": "What mode is it in?", "reads": "mode" },
    {
      "id": "battery",
      "text": "How much battery is left?",
      "reads": "battery-pct",
      "tolerance": 5,
      "unit": "%"
    }
  ],
  "steps": [
    {
      "text": "Find its height above home in Telemetry and answer.",
      "hint": "Telemetry lists the height above home near the top.",
      "hintAfterS": 60,
      "all": [{ "check": "answered", "question": "height" }]
    },
    {
      "text": "Find its mode and answer.",
      "hint": "The mode is at the top of the Cockpit tab, and in Telemetry.",
      "hintAfterS": 60,
      "all": [{ "check": "answered", "question": "mode" }]
    },
    {
      "text": "Find how much battery is left and answer.",
      "hint": "Look for the battery's remaining charge, in percent.",
      "hintAfterS": 60,
      "all": [{ "check": "answered", "question": "battery" }]
    }
  ],
  "fails": [
    {
      "all": [{ "check": "wrongAnswers", "count": 3 }],
      "says": "Failed. Three wrong answers to one question."
    }
  ],
  "passed": "Passed. All three read right."
})json",
    R"json({
  "id": "read-the-panel-vtol",
  "version": 1,
  "title": "Read the panel",
  "audience": "first-flight",
  "vehicles": [
    "vtol"
  ],
  "goal": "Answer two questions from Telemetry: how high it is and its mode.",
  "start": {
    "heightM": 60
  },
  "questions": [
    {
      "id": "height",
      "text": "How high is it above home?",
      "reads": "height-above-home",
      "tolerance": 5,
      "unit": "m"
    },
    {
      "id": "mode",
      "text": "What mode is it in?",
      "reads": "mode"
    }
  ],
  "steps": [
    {
      "text": "Find its height above home in Telemetry and answer.",
      "hint": "Telemetry lists the height above home near the top.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "answered",
          "question": "height"
        }
      ]
    },
    {
      "text": "Find its mode and answer.",
      "hint": "The mode is at the top of the Cockpit tab, and in Telemetry.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "answered",
          "question": "mode"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "wrongAnswers",
          "count": 3
        }
      ],
      "says": "Failed. Three wrong answers to one question."
    }
  ],
  "passed": "Passed. Both read right.",
  "px4": true
})json",
    R"json({
  "id": "bring-it-home",
  "version": 1,
  "title": "Bring it home",
  "audience": "first-flight",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Get it back on the ground at home before the battery runs low.",
  "start": {
    "heightM": 50,
    "offset": {
      "bearingDeg": 90,
      "distanceM": 400
    },
    "batteryPct": 35,
    "parameters": [
      {
        "name": "BATT_CAPACITY",
        "value": 10000
      }
    ]
  },
  "features": [
    {
      "id": "home",
      "label": "Home",
      "radiusM": 15
    }
  ],
  "steps": [
    {
      "text": "Send it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        }
      ]
    },
    {
      "text": "Let it land at home.",
      "hint": "It lands by itself once it is over home.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "landed"
        },
        {
          "check": "within",
          "feature": "home"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "batteryBelow",
          "pct": 15
        },
        {
          "check": "airborne"
        }
      ],
      "says": "Failed. The battery ran low before it was home."
    },
    {
      "all": [
        {
          "check": "landed"
        },
        {
          "check": "outside",
          "feature": "home"
        }
      ],
      "says": "Failed. It landed away from home."
    }
  ],
  "passed": "Passed. Home with {battery}% left.",
  "measure": {
    "measure": "batteryRemaining"
  }
})json",
    R"json({
  "id": "bring-it-home-vtol",
  "version": 2,
  "title": "Bring it home",
  "audience": "first-flight",
  "vehicles": [
    "vtol"
  ],
  "goal": "Get it back on the ground at home from 400 m away.",
  "start": {
    "heightM": 50,
    "offset": {
      "bearingDeg": 90,
      "distanceM": 400
    }
  },
  "features": [
    {
      "id": "home",
      "label": "Home",
      "radiusM": 15
    }
  ],
  "steps": [
    {
      "text": "Send it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        }
      ]
    },
    {
      "text": "Watch it fly back and change to hovering for the landing.",
      "hint": "Near home it switches from flying like a plane to hovering.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "mode",
          "mode": "QRTL",
          "or": [
            "QLAND"
          ]
        }
      ]
    },
    {
      "text": "Let it land at home.",
      "hint": "It lands by itself once it hovers over home.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "within",
          "feature": "home"
        },
        {
          "check": "landed"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        },
        {
          "check": "outside",
          "feature": "home"
        }
      ],
      "says": "Failed. It landed away from home."
    }
  ],
  "passed": "Passed. Home in {elapsed} s.",
  "measure": {
    "measure": "elapsed"
  }
})json",
    R"json({
  "id": "mode-tour",
  "version": 1,
  "title": "Mode tour",
  "audience": "first-flight",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Put it in Loiter, then Guided, then Return to launch, then Land.",
  "start": {
    "heightM": 50
  },
  "steps": [
    {
      "text": "Put it in Loiter.",
      "hint": "Pick the mode at the top of the Cockpit tab.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "LOITER"
        },
        {
          "check": "mode",
          "mode": "LOITER"
        }
      ]
    },
    {
      "text": "Put it in Guided.",
      "hint": "Guided is in the same list of modes.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "GUIDED"
        },
        {
          "check": "mode",
          "mode": "GUIDED"
        }
      ]
    },
    {
      "text": "Send it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions, or the mode RTL.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        },
        {
          "check": "mode",
          "mode": "RTL",
          "or": [
            "QRTL"
          ]
        }
      ]
    },
    {
      "text": "Land it.",
      "hint": "Land is in the Cockpit tab's actions.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "land"
        },
        {
          "check": "mode",
          "mode": "LAND",
          "or": [
            "QLAND"
          ]
        }
      ]
    }
  ],
  "passed": "Passed. Four modes, in order."
})json",
    R"json({
  "id": "mode-tour-vtol",
  "version": 1,
  "title": "Mode tour",
  "audience": "first-flight",
  "vehicles": [
    "vtol"
  ],
  "goal": "Put it in Loiter, then Guided, then Return to launch, then Land.",
  "start": {
    "heightM": 50
  },
  "steps": [
    {
      "text": "Put it in Loiter.",
      "hint": "Pick the mode at the top of the Cockpit tab.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "QLOITER"
        },
        {
          "check": "mode",
          "mode": "QLOITER"
        }
      ]
    },
    {
      "text": "Put it in Guided.",
      "hint": "Guided is in the same list of modes.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "GUIDED"
        },
        {
          "check": "mode",
          "mode": "GUIDED"
        }
      ]
    },
    {
      "text": "Send it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions, or the mode RTL.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        },
        {
          "check": "mode",
          "mode": "RTL",
          "or": [
            "QRTL"
          ]
        }
      ]
    },
    {
      "text": "Land it.",
      "hint": "Land is in the Cockpit tab's actions.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "commandSent",
          "command": "land"
        },
        {
          "check": "mode",
          "mode": "LAND",
          "or": [
            "QLAND"
          ]
        }
      ]
    }
  ],
  "passed": "Passed. Four modes, in order."
})json",
    R"json({
  "id": "fly-there",
  "version": 1,
  "title": "Fly there",
  "audience": "first-flight",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Send it to each ring in turn with Go to.",
  "start": {
    "heightM": 50
  },
  "features": [
    {
      "id": "ring-1",
      "label": "1",
      "offset": {
        "bearingDeg": 0,
        "distanceM": 200
      },
      "radiusM": 15
    },
    {
      "id": "ring-2",
      "label": "2",
      "offset": {
        "bearingDeg": 120,
        "distanceM": 200
      },
      "radiusM": 15
    },
    {
      "id": "ring-3",
      "label": "3",
      "offset": {
        "bearingDeg": 240,
        "distanceM": 200
      },
      "radiusM": 15
    }
  ],
  "steps": [
    {
      "text": "Send it to ring 1 with Go to.",
      "hint": "Click inside the ring on the map and choose Go to.",
      "hintAfterS": 45,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        },
        {
          "check": "within",
          "feature": "ring-1"
        }
      ]
    },
    {
      "text": "Send it to ring 2 with Go to.",
      "hint": "Click inside the ring on the map and choose Go to.",
      "hintAfterS": 45,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        },
        {
          "check": "within",
          "feature": "ring-2"
        }
      ]
    },
    {
      "text": "Send it to ring 3 with Go to.",
      "hint": "Click inside the ring on the map and choose Go to.",
      "hintAfterS": 45,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        },
        {
          "check": "within",
          "feature": "ring-3"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        }
      ],
      "says": "Failed. It landed before the last ring."
    }
  ],
  "passed": "Passed. Three rings in {elapsed} s.",
  "measure": {
    "measure": "elapsed"
  },
  "px4": true
})json",
    R"json({
  "id": "fly-there-vtol",
  "version": 2,
  "title": "Fly there",
  "audience": "first-flight",
  "vehicles": [
    "vtol"
  ],
  "goal": "Send it to each ring in turn with Go to.",
  "start": {
    "heightM": 50
  },
  "features": [
    {
      "id": "ring-1",
      "label": "1",
      "offset": {
        "bearingDeg": 0,
        "distanceM": 600
      },
      "radiusM": 60
    },
    {
      "id": "ring-2",
      "label": "2",
      "offset": {
        "bearingDeg": 120,
        "distanceM": 600
      },
      "radiusM": 60
    },
    {
      "id": "ring-3",
      "label": "3",
      "offset": {
        "bearingDeg": 240,
        "distanceM": 600
      },
      "radiusM": 60
    }
  ],
  "steps": [
    {
      "text": "Send it to ring 1 with Go to.",
      "hint": "Click inside the ring on the map and choose Go to.",
      "hintAfterS": 45,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        },
        {
          "check": "within",
          "feature": "ring-1"
        }
      ]
    },
    {
      "text": "Send it to ring 2 with Go to.",
      "hint": "Click inside the ring on the map and choose Go to.",
      "hintAfterS": 45,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        },
        {
          "check": "within",
          "feature": "ring-2"
        }
      ]
    },
    {
      "text": "Send it to ring 3 with Go to.",
      "hint": "Click inside the ring on the map and choose Go to.",
      "hintAfterS": 45,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        },
        {
          "check": "within",
          "feature": "ring-3"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        }
      ],
      "says": "Failed. It landed before the last ring."
    }
  ],
  "passed": "Passed. Three rings in {elapsed} s.",
  "measure": {
    "measure": "elapsed"
  }
})json",
    R"json({
  "id": "land-in-the-circle",
  "version": 1,
  "title": "Land in the circle",
  "audience": "first-flight",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Land inside the ring.",
  "start": {
    "heightM": 40
  },
  "features": [
    {
      "id": "ring",
      "label": "Land here",
      "offset": {
        "bearingDeg": 45,
        "distanceM": 60
      },
      "radiusM": 10
    }
  ],
  "steps": [
    {
      "text": "Land inside the ring.",
      "hint": "Fly over the ring, then choose Land; it comes straight down.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "landed"
        },
        {
          "check": "within",
          "feature": "ring"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        },
        {
          "check": "outside",
          "feature": "ring"
        }
      ],
      "says": "Failed. It landed outside the ring."
    }
  ],
  "passed": "Passed. Landed {distance:ring} m from the centre.",
  "measure": {
    "measure": "distanceTo",
    "feature": "ring"
  },
  "px4": true
})json",
    R"json({
  "id": "land-in-the-circle-vtol",
  "version": 2,
  "title": "Land in the circle",
  "audience": "first-flight",
  "vehicles": [
    "vtol"
  ],
  "goal": "Land inside the ring.",
  "start": {
    "heightM": 40,
    "parameters": [
      {
        "name": "Q_GUIDED_MODE",
        "value": 1
      }
    ]
  },
  "features": [
    {
      "id": "ring",
      "label": "Land here",
      "offset": {
        "bearingDeg": 45,
        "distanceM": 60
      },
      "radiusM": 10
    }
  ],
  "steps": [
    {
      "text": "Land inside the ring.",
      "hint": "Fly over the ring, then choose Land; it comes straight down.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "landed"
        },
        {
          "check": "within",
          "feature": "ring"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        },
        {
          "check": "outside",
          "feature": "ring"
        }
      ],
      "says": "Failed. It landed outside the ring."
    }
  ],
  "passed": "Passed. Landed {distance:ring} m from the centre.",
  "measure": {
    "measure": "distanceTo",
    "feature": "ring"
  }
})json",
    R"json({
  "id": "plan-the-survey",
  "version": 1,
  "title": "Plan the survey",
  "audience": "basics",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Plan a mission that covers the field at 40 m, upload it, fly it in Auto, and land.",
  "start": {
    "onGround": true
  },
  "features": [
    {
      "id": "field",
      "label": "Field",
      "outline": [
        {
          "bearingDeg": 20,
          "distanceM": 120
        },
        {
          "bearingDeg": 60,
          "distanceM": 250
        },
        {
          "bearingDeg": 100,
          "distanceM": 250
        },
        {
          "bearingDeg": 140,
          "distanceM": 120
        }
      ]
    }
  ],
  "steps": [
    {
      "text": "Plan a survey of the field at 40 m and upload it.",
      "hint": "On the Plans page, draw a survey over the field, set its height to 40 m and send it to the vehicle.",
      "hintAfterS": 180,
      "all": [
        {
          "check": "missionUploaded",
          "items": 4
        }
      ]
    },
    {
      "text": "Fly it in Auto, then land.",
      "hint": "Arm, take off and switch to Auto; it lands at the end, or choose Land.",
      "hintAfterS": 300,
      "all": [
        {
          "check": "missionCovers",
          "feature": "field",
          "fraction": 0.8
        },
        {
          "check": "landed"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "missionOutside",
          "feature": "field",
          "byM": 50
        }
      ],
      "says": "Failed. The mission goes more than 50 m outside the field."
    }
  ],
  "passed": "Passed. Covered {coverage:field}% of the field.",
  "measure": {
    "measure": "coverage",
    "feature": "field"
  }
})json",
    R"json({
  "id": "timed-delivery",
  "version": 1,
  "title": "Timed delivery",
  "audience": "basics",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Reach the drop point, stay there for 20 s, then come back and land, all in under 4 minutes.",
  "start": {
    "onGround": true
  },
  "features": [
    {
      "id": "home",
      "label": "Home",
      "radiusM": 10
    },
    {
      "id": "drop",
      "label": "Drop point",
      "offset": {
        "bearingDeg": 300,
        "distanceM": 350
      },
      "radiusM": 10
    }
  ],
  "steps": [
    {
      "text": "Take off, fly to the drop point and stay there for 20 s.",
      "hint": "Arm, take off, then choose Go to inside the drop point.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "within",
          "feature": "drop",
          "forS": 20
        }
      ]
    },
    {
      "text": "Come back and land at home.",
      "hint": "Return to launch brings it home and lands it.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "within",
          "feature": "home"
        },
        {
          "check": "landed"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "elapsed",
          "s": 240,
          "sinceStart": true
        }
      ],
      "says": "Failed. It took longer than 4 minutes."
    }
  ],
  "passed": "Passed. There and back in {elapsed} s.",
  "measure": {
    "measure": "elapsed"
  }
})json",
    R"json({
  "id": "hold-the-box",
  "version": 1,
  "title": "Hold the box",
  "audience": "basics",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Keep it inside the box by hand for a minute in Loiter, then a minute in Stabilize.",
  "start": {
    "heightM": 30
  },
  "features": [
    {
      "id": "box",
      "label": "Box",
      "outline": [
        {
          "bearingDeg": 45,
          "distanceM": 42
        },
        {
          "bearingDeg": 135,
          "distanceM": 42
        },
        {
          "bearingDeg": 225,
          "distanceM": 42
        },
        {
          "bearingDeg": 315,
          "distanceM": 42
        }
      ]
    }
  ],
  "steps": [
    {
      "text": "Keep it inside the box by hand for a minute in Loiter.",
      "hint": "Switch to LOITER and steer it back whenever it drifts.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "within",
          "feature": "box",
          "forS": 60,
          "mode": "LOITER"
        }
      ]
    },
    {
      "text": "Now keep it inside the box for a minute in Stabilize.",
      "hint": "Switch to STABILIZE; it holds less by itself, so steer gently.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "within",
          "feature": "box",
          "forS": 60,
          "mode": "STABILIZE"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "outside",
          "feature": "box",
          "forS": 10
        }
      ],
      "says": "Failed. Out of the box for 10 s."
    },
    {
      "all": [
        {
          "check": "noController"
        }
      ],
      "says": "Failed. Nothing flies it by hand any more."
    }
  ],
  "passed": "Passed. In the box in both modes.",
  "measure": {
    "measure": "longestStay",
    "feature": "box"
  },
  "needsController": true
})json",
    R"json({
  "id": "through-the-gates",
  "version": 2,
  "title": "Through the gates",
  "audience": "basics",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Fly through the five gates in order, by hand, between 20 and 40 m up.",
  "start": {
    "heightM": 30
  },
  "features": [
    {
      "id": "gate-1",
      "label": "1",
      "outline": [
        {
          "bearingDeg": -10,
          "distanceM": 80
        },
        {
          "bearingDeg": 10,
          "distanceM": 80
        }
      ]
    },
    {
      "id": "gate-2",
      "label": "2",
      "outline": [
        {
          "bearingDeg": 50,
          "distanceM": 160
        },
        {
          "bearingDeg": 70,
          "distanceM": 160
        }
      ]
    },
    {
      "id": "gate-3",
      "label": "3",
      "outline": [
        {
          "bearingDeg": 110,
          "distanceM": 160
        },
        {
          "bearingDeg": 130,
          "distanceM": 160
        }
      ]
    },
    {
      "id": "gate-4",
      "label": "4",
      "outline": [
        {
          "bearingDeg": 170,
          "distanceM": 160
        },
        {
          "bearingDeg": 190,
          "distanceM": 160
        }
      ]
    },
    {
      "id": "gate-5",
      "label": "5",
      "outline": [
        {
          "bearingDeg": 230,
          "distanceM": 80
        },
        {
          "bearingDeg": 250,
          "distanceM": 80
        }
      ]
    }
  ],
  "steps": [
    {
      "text": "Fly through gate 1, between 20 and 40 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-1",
          "minM": 20,
          "maxM": 40
        }
      ]
    },
    {
      "text": "Fly through gate 2, between 20 and 40 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-2",
          "minM": 20,
          "maxM": 40
        }
      ]
    },
    {
      "text": "Fly through gate 3, between 20 and 40 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-3",
          "minM": 20,
          "maxM": 40
        }
      ]
    },
    {
      "text": "Fly through gate 4, between 20 and 40 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-4",
          "minM": 20,
          "maxM": 40
        }
      ]
    },
    {
      "text": "Fly through gate 5, between 20 and 40 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-5",
          "minM": 20,
          "maxM": 40
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        }
      ],
      "says": "Failed. It landed before the last gate."
    },
    {
      "all": [
        {
          "check": "outOfOrder",
          "count": 1
        }
      ],
      "says": "Failed. A gate was taken out of order."
    },
    {
      "all": [
        {
          "check": "noController"
        }
      ],
      "says": "Failed. Nothing flies it by hand any more."
    }
  ],
  "passed": "Passed. Through all five in {elapsed} s.",
  "measure": {
    "measure": "elapsed"
  },
  "needsController": true
})json",
    R"json({
  "id": "hold-the-box-vtol",
  "version": 1,
  "title": "Hold the box",
  "audience": "basics",
  "vehicles": [
    "vtol"
  ],
  "goal": "Keep it hovering inside the box by hand for a minute in QLOITER, then a minute in QHOVER.",
  "start": {
    "heightM": 30
  },
  "features": [
    {
      "id": "box",
      "label": "Box",
      "outline": [
        {
          "bearingDeg": 45,
          "distanceM": 42
        },
        {
          "bearingDeg": 135,
          "distanceM": 42
        },
        {
          "bearingDeg": 225,
          "distanceM": 42
        },
        {
          "bearingDeg": 315,
          "distanceM": 42
        }
      ]
    }
  ],
  "steps": [
    {
      "text": "Keep it inside the box by hand for a minute in QLOITER.",
      "hint": "Switch to QLOITER and steer it back whenever it drifts.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "within",
          "feature": "box",
          "forS": 60,
          "mode": "QLOITER"
        }
      ]
    },
    {
      "text": "Now keep it inside the box for a minute in QHOVER.",
      "hint": "Switch to QHOVER; it holds less by itself, so steer gently.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "within",
          "feature": "box",
          "forS": 60,
          "mode": "QHOVER"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "outside",
          "feature": "box",
          "forS": 10
        }
      ],
      "says": "Failed. Out of the box for 10 s."
    },
    {
      "all": [
        {
          "check": "noController"
        }
      ],
      "says": "Failed. Nothing flies it by hand any more."
    }
  ],
  "passed": "Passed. In the box in both modes.",
  "measure": {
    "measure": "longestStay",
    "feature": "box"
  },
  "needsController": true
})json",
    R"json({
  "id": "through-the-gates-vtol",
  "version": 1,
  "title": "Through the gates",
  "audience": "basics",
  "vehicles": [
    "vtol"
  ],
  "goal": "Fly through the five gates in order, by hand in FBWB, between 30 and 100 m up.",
  "start": {
    "heightM": 60
  },
  "features": [
    {
      "id": "gate-1",
      "label": "1",
      "outline": [
        {
          "bearingDeg": -10,
          "distanceM": 400
        },
        {
          "bearingDeg": 10,
          "distanceM": 400
        }
      ]
    },
    {
      "id": "gate-2",
      "label": "2",
      "outline": [
        {
          "bearingDeg": 50,
          "distanceM": 800
        },
        {
          "bearingDeg": 70,
          "distanceM": 800
        }
      ]
    },
    {
      "id": "gate-3",
      "label": "3",
      "outline": [
        {
          "bearingDeg": 110,
          "distanceM": 800
        },
        {
          "bearingDeg": 130,
          "distanceM": 800
        }
      ]
    },
    {
      "id": "gate-4",
      "label": "4",
      "outline": [
        {
          "bearingDeg": 170,
          "distanceM": 800
        },
        {
          "bearingDeg": 190,
          "distanceM": 800
        }
      ]
    },
    {
      "id": "gate-5",
      "label": "5",
      "outline": [
        {
          "bearingDeg": 230,
          "distanceM": 400
        },
        {
          "bearingDeg": 250,
          "distanceM": 400
        }
      ]
    }
  ],
  "steps": [
    {
      "text": "Switch to FBWB to fly it by hand.",
      "hint": "FBWB holds its height and turns where you steer.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "mode",
          "mode": "FBWB"
        }
      ]
    },
    {
      "text": "Fly through gate 1, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-1",
          "minM": 30,
          "maxM": 100
        }
      ]
    },
    {
      "text": "Fly through gate 2, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-2",
          "minM": 30,
          "maxM": 100
        }
      ]
    },
    {
      "text": "Fly through gate 3, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-3",
          "minM": 30,
          "maxM": 100
        }
      ]
    },
    {
      "text": "Fly through gate 4, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-4",
          "minM": 30,
          "maxM": 100
        }
      ]
    },
    {
      "text": "Fly through gate 5, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-5",
          "minM": 30,
          "maxM": 100
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        }
      ],
      "says": "Failed. It landed before the last gate."
    },
    {
      "all": [
        {
          "check": "outOfOrder",
          "count": 1
        }
      ],
      "says": "Failed. A gate was taken out of order."
    },
    {
      "all": [
        {
          "check": "noController"
        }
      ],
      "says": "Failed. Nothing flies it by hand any more."
    }
  ],
  "passed": "Passed. Through all five in {elapsed} s.",
  "measure": {
    "measure": "elapsed"
  },
  "needsController": true
})json",
    R"json({
  "id": "through-the-gates-plane",
  "version": 1,
  "title": "Through the gates",
  "audience": "basics",
  "vehicles": [
    "plane"
  ],
  "goal": "Fly through the five gates in order, by hand in FBWB, between 30 and 100 m up.",
  "start": {
    "heightM": 60
  },
  "features": [
    {
      "id": "gate-1",
      "label": "1",
      "outline": [
        {
          "bearingDeg": -10,
          "distanceM": 400
        },
        {
          "bearingDeg": 10,
          "distanceM": 400
        }
      ]
    },
    {
      "id": "gate-2",
      "label": "2",
      "outline": [
        {
          "bearingDeg": 50,
          "distanceM": 800
        },
        {
          "bearingDeg": 70,
          "distanceM": 800
        }
      ]
    },
    {
      "id": "gate-3",
      "label": "3",
      "outline": [
        {
          "bearingDeg": 110,
          "distanceM": 800
        },
        {
          "bearingDeg": 130,
          "distanceM": 800
        }
      ]
    },
    {
      "id": "gate-4",
      "label": "4",
      "outline": [
        {
          "bearingDeg": 170,
          "distanceM": 800
        },
        {
          "bearingDeg": 190,
          "distanceM": 800
        }
      ]
    },
    {
      "id": "gate-5",
      "label": "5",
      "outline": [
        {
          "bearingDeg": 230,
          "distanceM": 400
        },
        {
          "bearingDeg": 250,
          "distanceM": 400
        }
      ]
    }
  ],
  "steps": [
    {
      "text": "Switch to FBWB to fly it by hand.",
      "hint": "FBWB holds its height and turns where you steer.",
      "hintAfterS": 30,
      "all": [
        {
          "check": "mode",
          "mode": "FBWB"
        }
      ]
    },
    {
      "text": "Fly through gate 1, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-1",
          "minM": 30,
          "maxM": 100
        }
      ]
    },
    {
      "text": "Fly through gate 2, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-2",
          "minM": 30,
          "maxM": 100
        }
      ]
    },
    {
      "text": "Fly through gate 3, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-3",
          "minM": 30,
          "maxM": 100
        }
      ]
    },
    {
      "text": "Fly through gate 4, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-4",
          "minM": 30,
          "maxM": 100
        }
      ]
    },
    {
      "text": "Fly through gate 5, between 30 and 100 m up.",
      "hint": "Fly between the two posts of the gate on the map.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "gateCrossed",
          "feature": "gate-5",
          "minM": 30,
          "maxM": 100
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        }
      ],
      "says": "Failed. It landed before the last gate."
    },
    {
      "all": [
        {
          "check": "outOfOrder",
          "count": 1
        }
      ],
      "says": "Failed. A gate was taken out of order."
    },
    {
      "all": [
        {
          "check": "noController"
        }
      ],
      "says": "Failed. Nothing flies it by hand any more."
    }
  ],
  "passed": "Passed. Through all five in {elapsed} s.",
  "measure": {
    "measure": "elapsed"
  },
  "needsController": true
})json",
    R"json({
  "id": "parameter-puzzle",
  "version": 1,
  "title": "Parameter puzzle",
  "audience": "basics",
  "vehicles": [
    "multicopter"
  ],
  "goal": "It is too slow to reach the ring in time. Find out why and fix it.",
  "start": {
    "heightM": 50,
    "parameters": [
      {
        "name": "WPNAV_SPEED",
        "value": 50
      }
    ]
  },
  "features": [
    {
      "id": "ring",
      "label": "Ring",
      "offset": {
        "bearingDeg": 90,
        "distanceM": 500
      },
      "radiusM": 15
    }
  ],
  "steps": [
    {
      "text": "Find the parameter that holds its speed back and raise it to 5 m/s or more.",
      "hint": "Look for the waypoint speed on the Parameters page; it is in centimetres per second.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "parameterAtLeast",
          "name": "WPNAV_SPEED",
          "value": 500
        }
      ]
    },
    {
      "text": "Send it to the ring with Go to.",
      "hint": "Click inside the ring on the map and choose Go to.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        },
        {
          "check": "within",
          "feature": "ring"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "elapsed",
          "s": 240,
          "sinceStart": true
        }
      ],
      "says": "Failed. It was not at the ring within 4 minutes."
    }
  ],
  "passed": "Passed. At the ring in {elapsed} s.",
  "measure": {
    "measure": "elapsed"
  }
})json",
    R"json({
  "id": "land-through-a-landing-sequence",
  "version": 1,
  "title": "Land through a landing sequence",
  "audience": "basics",
  "vehicles": [
    "plane"
  ],
  "goal": "Plan a landing, fly away, and let Return to launch bring it in through the landing sequence.",
  "start": {
    "heightM": 80,
    "parameters": [
      {
        "name": "RTL_AUTOLAND",
        "value": 2
      }
    ]
  },
  "features": [
    {
      "id": "ring",
      "label": "Landing",
      "offset": {
        "bearingDeg": 0,
        "distanceM": 0
      },
      "radiusM": 40
    },
    {
      "id": "away",
      "label": "Fly out here",
      "offset": {
        "bearingDeg": 90,
        "distanceM": 1500
      },
      "radiusM": 150
    }
  ],
  "steps": [
    {
      "text": "Plan a landing that begins with a landing sequence, and upload it.",
      "hint": "On the Plans page add a landing; it starts with DO_LAND_START.",
      "hintAfterS": 180,
      "all": [
        {
          "check": "missionHas",
          "command": 189
        }
      ]
    },
    {
      "text": "Fly out to the marked area.",
      "hint": "Choose Go to inside the area.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "within",
          "feature": "away"
        }
      ]
    },
    {
      "text": "Send it home with Return to launch and let it land.",
      "hint": "With a landing sequence on board it flies that landing.",
      "hintAfterS": 180,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        },
        {
          "check": "landed"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        },
        {
          "check": "missionLacks",
          "command": 189
        }
      ],
      "says": "Failed. Return to launch was sent with no landing sequence on the vehicle."
    },
    {
      "all": [
        {
          "check": "landed"
        },
        {
          "check": "outside",
          "feature": "ring"
        }
      ],
      "says": "Failed. It landed outside the ring."
    }
  ],
  "passed": "Passed. Landed {distance:ring} m from the middle of the ring.",
  "measure": {
    "measure": "distanceTo",
    "feature": "ring"
  }
})json",
    R"json({
  "id": "fence-breach",
  "version": 1,
  "title": "Fence breach",
  "audience": "basics",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Put a fence with a ceiling round the field, fly a waypoint above it, and see the fence bring the vehicle back.",
  "start": {
    "heightM": 30
  },
  "features": [
    {
      "id": "field",
      "label": "Field",
      "outline": [
        {
          "bearingDeg": 45,
          "distanceM": 140
        },
        {
          "bearingDeg": 135,
          "distanceM": 140
        },
        {
          "bearingDeg": 225,
          "distanceM": 140
        },
        {
          "bearingDeg": 315,
          "distanceM": 140
        }
      ]
    },
    {
      "id": "range",
      "label": "Stay inside",
      "radiusM": 600
    }
  ],
  "steps": [
    {
      "text": "Put a fence with a ceiling round the field and upload it.",
      "hint": "On the Plans page draw a fence round the field and set its ceiling to 50 m.",
      "hintAfterS": 180,
      "all": [
        {
          "check": "fenceUploaded"
        }
      ]
    },
    {
      "text": "Send it to a waypoint above the ceiling.",
      "hint": "Go to a point inside the field at 80 m.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "fenceBreached"
        }
      ]
    },
    {
      "text": "Watch the fence bring it back inside.",
      "hint": "The fence sends it back on its own: just watch.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "fenceClear"
        },
        {
          "check": "within",
          "feature": "field"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        }
      ],
      "says": "Failed. It landed before the fence brought it back."
    },
    {
      "all": [
        {
          "check": "outside",
          "feature": "range"
        }
      ],
      "says": "Failed. It flew too far away."
    }
  ],
  "passed": "Passed. The fence brought it back in {elapsed}.",
  "measure": {
    "measure": "elapsed"
  }
})json",
    R"json({
  "id": "rally-home",
  "version": 1,
  "title": "Rally home",
  "audience": "basics",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Add a rally point, fly away, and see Return to launch go to the rally point instead of home.",
  "start": {
    "heightM": 30
  },
  "features": [
    {
      "id": "rally-spot",
      "label": "Rally point",
      "offset": {
        "bearingDeg": 270,
        "distanceM": 200
      },
      "radiusM": 20
    },
    {
      "id": "away",
      "label": "Fly out here",
      "offset": {
        "bearingDeg": 90,
        "distanceM": 300
      },
      "radiusM": 40
    }
  ],
  "steps": [
    {
      "text": "Add a rally point inside the marked spot and upload it.",
      "hint": "On the Plans page add a rally point and send it to the vehicle.",
      "hintAfterS": 180,
      "all": [
        {
          "check": "rallyWithin",
          "feature": "rally-spot"
        }
      ]
    },
    {
      "text": "Fly out to the marked area.",
      "hint": "Choose Go to inside the area.",
      "hintAfterS": 90,
      "all": [
        {
          "check": "within",
          "feature": "away"
        }
      ]
    },
    {
      "text": "Send it home with Return to launch and let it land.",
      "hint": "It goes to the nearest rally point rather than home.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        },
        {
          "check": "landed"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "landed"
        },
        {
          "check": "outside",
          "feature": "rally-spot"
        }
      ],
      "says": "Failed. It landed away from the rally point."
    }
  ],
  "passed": "Passed. Landed {distance:rally-spot} m from the rally point.",
  "measure": {
    "measure": "distanceTo",
    "feature": "rally-spot"
  }
})json",
    R"json({
  "id": "above-terrain",
  "version": 1,
  "title": "Above terrain",
  "audience": "basics",
  "vehicles": [
    "multicopter"
  ],
  "goal": "Plan a flight above terrain and fly it, keeping at least 20 m over the ground.",
  "start": {
    "heightM": 30
  },
  "features": [
    {
      "id": "home",
      "label": "Home",
      "radiusM": 30
    },
    {
      "id": "hill",
      "label": "Hill",
      "offset": {
        "bearingDeg": 45,
        "distanceM": 500
      },
      "radiusM": 60
    }
  ],
  "steps": [
    {
      "text": "Plan a flight over the hill with heights above terrain, and upload it.",
      "hint": "On the Plans page set the heights to above terrain, at 30 m or more.",
      "hintAfterS": 180,
      "all": [
        {
          "check": "missionFrame",
          "frame": 10
        }
      ]
    },
    {
      "text": "Fly it in Auto over the hill.",
      "hint": "Switch to Auto; it follows the ground.",
      "hintAfterS": 180,
      "all": [
        {
          "check": "within",
          "feature": "hill"
        }
      ]
    },
    {
      "text": "Bring it home and land.",
      "hint": "Return to launch brings it home and lands it.",
      "hintAfterS": 180,
      "all": [
        {
          "check": "landed"
        }
      ]
    }
  ],
  "fails": [
    {
      "all": [
        {
          "check": "clearanceBelow",
          "m": 20
        },
        {
          "check": "outside",
          "feature": "home"
        }
      ],
      "says": "Failed. It came within 20 m of the ground away from home."
    }
  ],
  "passed": "Passed. It kept 20 m or more over the ground all the way.",
  "measure": {
    "measure": "elapsed"
  }
})json",
    R"json({
  "id": "guide-multicopter",
  "version": 1,
  "title": "Get started",
  "audience": "first-flight",
  "vehicles": [
    "multicopter"
  ],
  "guide": true,
  "goal": "A first flight: send it somewhere, stop it, bring it home and land.",
  "start": {},
  "steps": [
    {
      "text": "Send it somewhere: click the map and choose Go to.",
      "hint": "Right-click or long-press a point on the map.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        }
      ]
    },
    {
      "text": "Stop it where it is: switch to Loiter.",
      "hint": "Pick Loiter at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "LOITER"
        },
        {
          "check": "mode",
          "mode": "LOITER"
        }
      ]
    },
    {
      "text": "Bring it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        }
      ]
    },
    {
      "text": "Let it land at home.",
      "hint": "It lands by itself once it is over home.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "landed"
        }
      ]
    }
  ],
  "passed": "Done. It's back on the ground."
})json",
    R"json({
  "id": "guide-vtol",
  "version": 1,
  "title": "Get started",
  "audience": "first-flight",
  "vehicles": [
    "vtol"
  ],
  "guide": true,
  "goal": "A first flight: send it somewhere, change its mode, bring it home and land.",
  "start": {},
  "steps": [
    {
      "text": "Send it somewhere: click the map and choose Go to.",
      "hint": "Right-click or long-press a point on the map.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        }
      ]
    },
    {
      "text": "Change its mode: switch to QLOITER to hover where it is.",
      "hint": "Pick QLOITER at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "QLOITER"
        },
        {
          "check": "mode",
          "mode": "QLOITER"
        }
      ]
    },
    {
      "text": "Bring it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        }
      ]
    },
    {
      "text": "Let it land at home.",
      "hint": "It hovers down by itself once it is over home.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "landed"
        }
      ]
    }
  ],
  "passed": "Done. It's back on the ground."
})json",
    R"json({
  "id": "guide-plane",
  "version": 1,
  "title": "Get started",
  "audience": "first-flight",
  "vehicles": [
    "plane"
  ],
  "guide": true,
  "goal": "A first flight: send it somewhere, change its mode and bring it home.",
  "start": {},
  "features": [
    {
      "id": "home",
      "label": "Home",
      "radiusM": 200
    }
  ],
  "steps": [
    {
      "text": "Send it somewhere: click the map and choose Go to.",
      "hint": "Right-click or long-press a point on the map.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        }
      ]
    },
    {
      "text": "Change its mode: switch to Loiter to circle where it is.",
      "hint": "Pick Loiter at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "LOITER"
        },
        {
          "check": "mode",
          "mode": "LOITER"
        }
      ]
    },
    {
      "text": "Bring it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        }
      ]
    },
    {
      "text": "Wait until it circles over home.",
      "hint": "It circles home in RTL.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "within",
          "feature": "home"
        },
        {
          "check": "mode",
          "mode": "RTL"
        }
      ]
    }
  ],
  "passed": "Done. It's circling over home."
})json",
    R"json({
  "id": "guide-jet",
  "version": 1,
  "title": "Get started",
  "audience": "first-flight",
  "vehicles": [
    "jet"
  ],
  "guide": true,
  "goal": "A first flight: send it somewhere, change its mode and bring it home.",
  "start": {},
  "features": [
    {
      "id": "home",
      "label": "Home",
      "radiusM": 200
    }
  ],
  "steps": [
    {
      "text": "Send it somewhere: click the map and choose Go to.",
      "hint": "Right-click or long-press a point on the map.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        }
      ]
    },
    {
      "text": "Change its mode: switch to Loiter to circle where it is.",
      "hint": "Pick Loiter at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "LOITER"
        },
        {
          "check": "mode",
          "mode": "LOITER"
        }
      ]
    },
    {
      "text": "Bring it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        }
      ]
    },
    {
      "text": "Wait until it circles over home.",
      "hint": "It circles home in RTL.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "within",
          "feature": "home"
        },
        {
          "check": "mode",
          "mode": "RTL"
        }
      ]
    }
  ],
  "passed": "Done. It's circling over home."
})json",
    R"json({
  "id": "guide-rover",
  "version": 1,
  "title": "Get started",
  "audience": "first-flight",
  "vehicles": [
    "rover"
  ],
  "guide": true,
  "goal": "A first drive: arm it, send it somewhere, stop it and bring it home.",
  "start": {},
  "features": [
    {
      "id": "home",
      "label": "Home",
      "radiusM": 10
    }
  ],
  "steps": [
    {
      "text": "Arm it.",
      "hint": "Arm is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "arm"
        },
        {
          "check": "armed"
        }
      ]
    },
    {
      "text": "Send it somewhere: click the map and choose Go to.",
      "hint": "Right-click or long-press a point on the map.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        }
      ]
    },
    {
      "text": "Stop it: switch to Hold.",
      "hint": "Pick Hold at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "HOLD"
        },
        {
          "check": "mode",
          "mode": "HOLD"
        }
      ]
    },
    {
      "text": "Bring it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        }
      ]
    },
    {
      "text": "Wait until it is back home.",
      "hint": "It drives home by itself.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "within",
          "feature": "home"
        }
      ]
    }
  ],
  "passed": "Done. It's back home."
})json",
    R"json({
  "id": "guide-boat",
  "version": 1,
  "title": "Get started",
  "audience": "first-flight",
  "vehicles": [
    "boat"
  ],
  "guide": true,
  "goal": "A first trip: arm it, send it somewhere, stop it and bring it home.",
  "start": {},
  "features": [
    {
      "id": "home",
      "label": "Home",
      "radiusM": 10
    }
  ],
  "steps": [
    {
      "text": "Arm it.",
      "hint": "Arm is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "arm"
        },
        {
          "check": "armed"
        }
      ]
    },
    {
      "text": "Send it somewhere: click the map and choose Go to.",
      "hint": "Right-click or long-press a point on the map.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        }
      ]
    },
    {
      "text": "Stop it: switch to Hold.",
      "hint": "Pick Hold at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "HOLD"
        },
        {
          "check": "mode",
          "mode": "HOLD"
        }
      ]
    },
    {
      "text": "Bring it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        }
      ]
    },
    {
      "text": "Wait until it is back home.",
      "hint": "It drives home by itself.",
      "hintAfterS": 120,
      "all": [
        {
          "check": "within",
          "feature": "home"
        }
      ]
    }
  ],
  "passed": "Done. It's back home."
})json",
    R"json({
  "id": "guide-submarine",
  "version": 1,
  "title": "Get started",
  "audience": "first-flight",
  "vehicles": [
    "submarine"
  ],
  "guide": true,
  "goal": "A first dive: arm it, send it somewhere, hold its depth and bring it up.",
  "start": {},
  "steps": [
    {
      "text": "Arm it.",
      "hint": "Arm is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "arm"
        },
        {
          "check": "armed"
        }
      ]
    },
    {
      "text": "Send it somewhere: click the map and choose Go to.",
      "hint": "Right-click or long-press a point on the map.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "goTo"
        }
      ]
    },
    {
      "text": "Hold its depth: switch to ALT_HOLD.",
      "hint": "Pick ALT_HOLD at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "ALT_HOLD"
        },
        {
          "check": "mode",
          "mode": "ALT_HOLD"
        }
      ]
    },
    {
      "text": "Bring it up: switch to SURFACE.",
      "hint": "Pick SURFACE at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "SURFACE"
        },
        {
          "check": "mode",
          "mode": "SURFACE"
        }
      ]
    }
  ],
  "passed": "Done. It's coming up to the surface."
})json",
    R"json({
  "id": "guide-airship",
  "version": 1,
  "title": "Get started",
  "audience": "first-flight",
  "vehicles": [
    "airship"
  ],
  "guide": true,
  "goal": "A first flight: arm it, stop it, bring it home and land.",
  "start": {},
  "steps": [
    {
      "text": "Arm it.",
      "hint": "Arm is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "arm"
        },
        {
          "check": "armed"
        }
      ]
    },
    {
      "text": "Stop it: switch to Loiter.",
      "hint": "Pick Loiter at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "LOITER"
        },
        {
          "check": "mode",
          "mode": "LOITER"
        }
      ]
    },
    {
      "text": "Bring it home with Return to launch.",
      "hint": "Return to launch is in the Cockpit tab's actions.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "rtl"
        }
      ]
    },
    {
      "text": "Land it: switch to Land.",
      "hint": "Pick Land at the top of the Cockpit tab.",
      "hintAfterS": 60,
      "all": [
        {
          "check": "commandSent",
          "command": "setMode",
          "mode": "LAND"
        },
        {
          "check": "mode",
          "mode": "LAND"
        }
      ]
    }
  ],
  "passed": "Done. It's coming down."
})json",
};

}  // namespace

std::span<const std::string_view> catalogue_texts() { return kTexts; }

}  // namespace tesmir_core::domain::practice
