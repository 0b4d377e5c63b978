/*
 * Pins the text format of input scripts: which lines parse, what they become, and what the error
 * says when they do not. A table of broken scripts runs through one parameterised test, and the
 * remaining tests cover accepted names, the fields of parsed events and their order. Parsing is
 * all or nothing here: a single bad line makes the whole result an error. Events keep the number
 * of their source line, counted from 1, which the ordering test uses to tell them apart.
 */
#include "engine/input/InputScript.hpp"

#include <gtest/gtest.h>

using namespace hm::input;

namespace {

struct BadScript {
    // Becomes the end of the test's name, so it has to be unique and free of spaces and
    // punctuation.
    const char* name;
    const char* text;
    const char* expected; // a part of the error message
};

class InputScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NamesLineAndReason) {
    auto r = InputScript::parse(GetParam().text);
    ASSERT_FALSE(r.ok());
    // Matched as a substring, so some rows leave out the line prefix. The full error is printed on
    // a mismatch.
    EXPECT_NE(r.error().find(GetParam().expected), std::string::npos) << r.error();
}

INSTANTIATE_TEST_SUITE_P(
    Parse, InputScriptErrors,
    ::testing::Values(
        BadScript{"UnknownVerb", "0 axis Vertical 1\n1.0 jump\n", "line 2: unknown verb 'jump'"},
        BadScript{"TimeNotANumber", "# header\n\nabc key down W\n", "line 3: time 'abc' is not a number"},
        BadScript{"NegativeTime", "-1 key down W", "line 1: time -1 is negative"},
        BadScript{"MissingVerb", "1.0", "line 1: missing verb"},
        BadScript{"AxisWithoutValue", "0 axis Vertical\n", "line 1: 'axis' takes an axis name and a value"},
        BadScript{"AxisValueNotANumber", "0 axis Vertical fast\n",
                  "line 1: axis value 'fast' is not a number"},
        BadScript{"KeyWithoutAction", "0 key press Escape", "line 1: 'key' needs down, up or tap"},
        BadScript{"MouseButtonThree", "0 mouse 3 down", "line 1: mouse button '3' is not 0, 1 or 2"},
        BadScript{"MouseButtonFraction", "0 mouse 0.5 down", "is not 0, 1 or 2"},
        BadScript{"MouseWithoutAction", "0 mouse 0 hold", "line 1: mouse needs down, up or tap"},
        BadScript{"UnterminatedQuote", "0 click \"Store Button", "line 1: unterminated quote"},
        BadScript{"ClickWithoutObject", "0 click", "line 1: 'click' takes an object name"},
        BadScript{"CallWithoutObject", "0 call HQMenu.setState STORE", "is not Object/Type.method"},
        BadScript{"CallWithoutMethod", "0 call \"HQ/HQMenu\" STORE", "is not Object/Type.method"},
        BadScript{"CallWithTwoArguments", "0 call \"HQ/HQMenu.setState\" A B", "at most one argument"},
        BadScript{"LookWithTwoAngles", "0 look 0 90", "line 1: 'look' takes three Euler angles"},
        BadScript{"LookAngleNotANumber", "0 look 0 x 0", "look angle 'x' is not a number"},
        BadScript{"LookAtNothing", "0 look \"\"",
                  "'look' takes three Euler angles in degrees or an object name"},
        BadScript{"AxisValueNan", "0 axis Vertical nan", "is not a number"},
        BadScript{"UnknownKey", "0 key down W\n1 key down Escpe\n", "line 2: unknown key 'Escpe'"},
        BadScript{"UnknownAxis", "0.5 axis Verticle 1", "line 1: unknown axis 'Verticle'"},
        BadScript{"UnknownButton", "0 button Jmp tap", "line 1: unknown button 'Jmp'"},
        BadScript{"DumpWithoutObject", "0 dump", "line 1: 'dump' takes an object name"},
        BadScript{"DumpWithTwoObjects", "0 dump Player Camera", "line 1: 'dump' takes an object name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputScript, KnowsTheNamesTheWindowTheGameAndTheGamepadUse) {
    // The window layer's spellings ("Left Shift", "Up", "Keypad 5"), the code's ("LeftShift",
    // "UpArrow") and the gamepad's ("JoystickButton19").
    auto r =
        InputScript::parse("0 key down \"Left Shift\"\n0 key tap LeftShift\n0 key tap UpArrow\n"
                           "0 key tap Up\n0 key tap \"Keypad 5\"\n0 key tap JoystickButton19\n"
                           "0 key tap F12\n0 key tap Return\n0 axis \"Mouse X\" 0.5\n0 button Fire1 tap\n");
    EXPECT_TRUE(r.ok()) << r.error();
    // Names just past the accepted ranges: joystick button 19 parses above but 20 does not, and
    // the keypad has no key 10. F01 shows that a leading zero is not ignored.
    for (const char* bad :
         {"0 key tap F16", "0 key tap JoystickButton20", "0 key tap Keypad10", "0 key tap F01"})
        EXPECT_FALSE(InputScript::parse(bad).ok()) << bad;
}

TEST(InputScript, ParsesEveryVerbWithCommentsQuotesAndBothOrders) {
    const char* text = R"(# a comment line
0.0  axis Vertical 1          # hold
1.5  key down Escape
1.5  key up Escape
2.0  mouse 0 down
2.0  button Jump tap
2.5  gaze "Start Button"
3.0  click "Store Button"
3.0  call "HQ/HQMenu.setState" STORE
4.0  look 0 90 0
4.5  look "Play Button"
)";
    auto r = InputScript::parse(text);
    ASSERT_TRUE(r.ok()) << r.error();
    // Refers into the parse result, which must stay alive while the events are read.
    const auto& ev = r->events();
    ASSERT_EQ(ev.size(), 10u);
    EXPECT_EQ(ev[0].verb, ScriptVerb::Axis);
    EXPECT_EQ(ev[0].control, "Vertical");
    EXPECT_FLOAT_EQ(ev[0].value, 1.0f);
    EXPECT_EQ(ev[0].line, 2);
    EXPECT_EQ(ev[1].action, ScriptAction::Down);
    EXPECT_EQ(ev[1].control, "Escape");
    EXPECT_EQ(ev[3].verb, ScriptVerb::Mouse);
    EXPECT_EQ(ev[3].mouseButton, 0);
    EXPECT_EQ(ev[4].control, "Jump");
    EXPECT_EQ(ev[4].action, ScriptAction::Tap);
    EXPECT_EQ(ev[5].args, std::vector<std::string>{"Start Button"});
    EXPECT_EQ(ev[6].verbName, "click");
    // The quotes are gone, and the target and its argument arrive as separate entries.
    EXPECT_EQ(ev[7].args, (std::vector<std::string>{"HQ/HQMenu.setState", "STORE"}));
    // Look has two forms, told apart by the number of arguments: three angles here, and one object
    // name in the last event.
    EXPECT_EQ(ev[8].args.size(), 3u);
    EXPECT_EQ(ev[9].verb, ScriptVerb::Look);
    EXPECT_EQ(ev[9].args, std::vector<std::string>{"Play Button"});
}

TEST(InputScript, SortsByTimeKeepingLineOrderForEqualTimes) {
    // The last line ends in \r\n and must parse as well; the carriage return may not stick to the
    // key name.
    auto r = InputScript::parse("2 key down B\n1 key down A\n1 key up A\r\n");
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->events().size(), 3u);
    // Expected order by source line is 2, 3, 1. The two events at time 1 keep their written order;
    // swapped, the key would be released before it was pressed.
    EXPECT_EQ(r->events()[0].line, 2);
    EXPECT_EQ(r->events()[1].line, 3);
    EXPECT_EQ(r->events()[2].line, 1);
}

} // namespace
