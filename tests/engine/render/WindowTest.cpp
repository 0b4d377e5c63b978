// The window renderer, drawing into an offscreen SDL window: what ends up in the pixels.
#include "engine/app/Application.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Register.hpp"
#include "engine/render/window/WindowRenderer.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/MenuStateMachine.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/GazePointer.hpp"
#include "engine/xr/XrDevice.hpp"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stb_image.h>

#ifdef __SANITIZE_ADDRESS__
#include <dlfcn.h>

// Mesa's software GL driver keeps a few allocations until the process ends and is unloaded
// before the leak check runs, which leaves them without a module name to suppress. Keeping the
// driver loaded lets the check name it; what it keeps is the driver's, not ours.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its plain C name, hence the extern "C". Each line of
    // the string is one rule: a leak whose stack names a matching module or function is left out
    // of the report, so a leak in the engine's own code still fails the run.
    return "leak:swrast_dri.so\nleak:libEGL_mesa.so\nleak:libLLVM\nleak:libglapi.so\n";
}
namespace {
// The lambda runs during static initialisation, before main and so before a test can open a
// window. Nothing reads the constant, hence maybe_unused; it exists for the side effect of its
// initialiser.
[[maybe_unused]] const bool kDriverKept = [] {
    // RTLD_NODELETE keeps a library mapped even after its last user closes it. The result of
    // dlopen is ignored on purpose: a name that does not exist on this machine just fails to load,
    // and the remaining ones are still tried.
    for (const char* lib :
         {"libEGL.so.1", "libEGL_mesa.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();
} // namespace
#endif

namespace hm::render {
namespace {

// One step of game time, at 60 steps a second. The timed cases count in these steps: five of them
// are 0.083 s, seven are 0.117 s.
constexpr float kDt = 1.0f / 60.0f;
// The sample points in the cases are worked out from this size. A centred 120x40 rect, for
// instance, lands on x 20..140 and y 40..80, so changing either number moves the literal
// coordinates used further down.
constexpr int kW = 160, kH = 120;

// A camera at the origin looking along +Z at a red unit box 3 m ahead, a blue background, and
// whatever else the case adds (objects and assets, as scene-file JSON fragments).
std::string sceneJson(const std::string& extraObjects = "", const std::string& extraAssets = "",
                      const std::string& boxPosition = "[0, 0, 3]") {
    // The fragments are spliced in as raw text. The comma before each is added here, and only when
    // the fragment is not empty, so a caller passes it without a leading or trailing comma and
    // joins several objects with its own. Everything after the box's closing brace is therefore a
    // sibling of the box and the camera. boxPosition is the text of a JSON array; cases that want
    // the box out of the way put it at a negative z, behind the camera.
    return R"({ "scene": "T", "assets": {
        "mesh:Box": { "shape": 0, "size": [1, 1, 1] },
        "material:Red": { "color": [1, 0, 0, 1] } )" +
           (extraAssets.empty() ? "" : ", " + extraAssets) + R"( },
      "objects": [
        { "id": "cam", "name": "Main Camera", "tag": "MainCamera",
          "components": [ { "type": "Camera", "fields": { "backgroundColor": [0, 0, 1, 1], "fieldOfView": 60 } } ] },
        { "id": "box", "name": "Box", "position": )" +
           boxPosition + R"(,
          "components": [ { "type": "MeshRenderer", "fields": { "mesh": "mesh:Box", "materials": ["material:Red"] } } ] } )" +
           (extraObjects.empty() ? "" : ", " + extraObjects) + "] }";
}

// A directional light shining along +Z: from behind the camera onto the box's near face.
const char* kSun =
    R"({ "name": "Sun", "components": [ { "type": "Light", "fields": { "type": 0, "intensity": 1 } } ] })";

// Shared by most cases here. GoogleTest builds a fresh fixture object for each test, so each gets
// its own world and its own window, and log messages, input state and scenes do not carry over
// through them.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests never need a display: SDL's offscreen driver renders through EGL.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Scene files name their components by type, so the types are registered before a case
        // loads a scene that uses them.
        render::registerTypes(world.types());
        ui::registerTypes(world.types());
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.vsync = false;
        // A failed open skips the case instead of failing it, so machines without OpenGL still get
        // a passing run. GTEST_SKIP returns from this function, which leaves `window` null, and
        // GoogleTest then does not run the test body.
        auto opened = enableWindow(world, o);
        if (!opened) GTEST_SKIP() << "no OpenGL 3.3 context can be created here (" << opened.error() << ")";
        window = &world.service<WindowRenderer>();
    }

    // ASSERT_TRUE needs a void function and returns from this one only. A scene that does not load
    // marks the test as failed with the loader's message, and the calling test carries on from its
    // next line.
    void load(const std::string& json) {
        auto s = scene::openSceneFromString(world, json, "test.scene.json");
        ASSERT_TRUE(s.ok()) << s.error();
    }

    // Advances the game n steps, each of which draws one frame, then reads back the picture left
    // by the last one. If the read fails, the failure is recorded and an empty Pixels is returned,
    // so there is nothing in it to sample.
    Pixels frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            world.step(kDt);
        auto p = window->readPixels();
        EXPECT_TRUE(p.ok()) << p.error();
        return p.ok() ? std::move(p).value() : Pixels{};
    }

    core::World world;
    // Borrowed from the world's services, not owned; it stays null until SetUp has opened the
    // window.
    WindowRenderer* window = nullptr;
};

bool reddish(glm::u8vec4 c) {
    return c.r > 100 && c.r > 2 * c.g && c.r > 2 * c.b;
}
// Compares channel by channel and ignores alpha. The subtraction is done in int, so it can go
// negative without wrapping. With the default tolerance, 252 matches a wanted 255 and 251 does
// not.
bool near(glm::u8vec4 c, glm::u8vec4 want, int tolerance = 3) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}
// For failure messages. The 8-bit channels are converted to int on the way into to_string, so they
// print as numbers and not as characters.
std::string str(glm::u8vec4 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
// Pixels in a rectangle (rows from the top) that differ from `background`.
int countDifferent(const Pixels& p, glm::ivec2 from, glm::ivec2 to, glm::u8vec4 background) {
    // `to` is exclusive, so {0, 0} to {kW, kH} covers the whole picture, and a range that is empty
    // on either axis counts 0. A channel has to be more than 8 away from the background for its
    // pixel to count.
    int n = 0;
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x)
            if (!near(p.at(x, y), background, 8)) ++n;
    return n;
}

// ---- meshes, camera, fog ---------------------------------------------------------------------

TEST_F(WindowTest, ARedBoxAheadFillsTheCentreAndTheCornersShowTheBackground) {
    load(sceneJson(kSun));
    const Pixels p = frames();
    ASSERT_EQ(p.width, kW);
    ASSERT_EQ(p.height, kH);
    // The box is centred on the view axis, so the middle pixel falls on its near face.
    EXPECT_TRUE(reddish(p.at(kW / 2, kH / 2))) << str(p.at(kW / 2, kH / 2));
    for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
        EXPECT_TRUE(near(p.at(x, y), {0, 0, 255, 255})) << x << "," << y << " " << str(p.at(x, y));
    // Exactly one draw per step: frames() made two steps, and neither loading the scene nor
    // reading the pixels back drew another.
    EXPECT_EQ(window->framesDrawn(), 2u);
}

// What a box at one position should cover. A box on the vertical centre line counts as being in
// both halves, so inLeftHalf and inRightHalf are not opposites.
struct SideCase {
    const char* name;
    const char* boxPosition;
    bool inLeftHalf, inRightHalf, inTopHalf;
};

// +X is to the right of the view and +Y up, as in the scene's own axes (a mirrored view would
// swap them).
class WindowSides : public WindowTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(WindowSides, ObjectsAppearOnTheSideTheyAre) {
    const auto& c = GetParam();
    load(sceneJson(kSun, "", c.boxPosition));
    const Pixels p = frames();
    const glm::u8vec4 bg{0, 0, 255, 255};
    // The four columns or rows next to the centre line are left out, and a half needs more than 50
    // changed pixels to count as occupied, so a stray edge pixel does not decide the result. The
    // comparison with 50 binds tighter than the comma between the macro's arguments, so two bools
    // are compared.
    EXPECT_EQ(countDifferent(p, {0, 0}, {kW / 2 - 4, kH}, bg) > 50, c.inLeftHalf);
    EXPECT_EQ(countDifferent(p, {kW / 2 + 4, 0}, {kW, kH}, bg) > 50, c.inRightHalf);
    EXPECT_EQ(countDifferent(p, {0, 0}, {kW, kH / 2 - 4}, bg) > 50, c.inTopHalf);
}

// The box is 1 m wide. At x 1.5 it spans 1.0 to 2.0 and stays clear of the centre line, while at x
// 0 it spans -0.5 to 0.5 and shows in both halves. The side cases keep y 0, so they reach into the
// top half as well. The last case expects no pixels at all: a box behind the camera must not be
// projected into the picture.
const SideCase kSides[] = {
    {"right", "[1.5, 0, 4]", false, true, true},
    {"left", "[-1.5, 0, 4]", true, false, true},
    {"above", "[0, 1.2, 4]", true, true, true},
    {"below", "[0, -1.2, 4]", true, true, false},
    {"behind the camera", "[0, 0, -3]", false, false, false},
};
// GoogleTest accepts only letters, digits and underscores in a parameter name, so "behind the
// camera" becomes "behind_the_camera". Names must still differ after the replacement. The cast to
// unsigned char is needed because isalnum is undefined for negative values, which a plain char can
// hold.
INSTANTIATE_TEST_SUITE_P(Window, WindowSides, ::testing::ValuesIn(kSides), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

struct FogCase {
    const char* name;
    const char* settings; // RenderSettings fields
    bool centreRed;       // the box 2.5 m away still shows
    bool cornerFog;       // the empty view shows the fog colour instead of the background
};

class WindowFog : public WindowTest, public ::testing::WithParamInterface<FogCase> {};

TEST_P(WindowFog, FogFadesWithDistanceAndColoursTheSky) {
    const auto& c = GetParam();
    // sceneJson adds only the comma in front of the first extra object, so the one between the sun
    // and the settings object is written here.
    load(sceneJson(std::string(kSun) +
                   R"(, { "name": "Look", "components": [ { "type": "RenderSettings", "fields": )" +
                   c.settings + " } ] }"));
    const Pixels p = frames();
    // The centre lies on the box and the corner on empty view, so one picture shows how fog treats
    // both a surface and the background.
    const glm::u8vec4 centre = p.at(kW / 2, kH / 2), corner = p.at(0, 0);
    EXPECT_EQ(reddish(centre), c.centreRed) << str(centre);
    EXPECT_EQ(near(corner, {0, 255, 0, 255}), c.cornerFog) << str(corner);
    // Not being red is too weak a check, since the blue background would pass it as well. Here the
    // centre must have reached the fog's green, to within 12 per channel.
    if (!c.centreRed) {
        EXPECT_TRUE(near(centre, {0, 255, 0, 255}, 12)) << "drowned in fog " << str(centre);
    }
}

// The fog is green, a colour that neither the box nor the background has. With the usual formulas
// and the box's near face 2.5 m away, density 0.02 squared keeps exp(-0.0025), almost all of the
// red, while density 5 keeps exp(-12.5), practically nothing. Linear fog from 0.5 to 2 has ended
// before the box, and from 10 to 20 it has not begun. The empty view takes the fog colour in every
// case with fog switched on, however thin the fog is over the box.
const FogCase kFog[] = {
    {"off", R"({ "fog": false, "fogColor": [0, 1, 0, 1] })", true, false},
    {"light exponential squared",
     R"({ "fog": true, "fogColor": [0, 1, 0, 1], "fogMode": 3, "fogDensity": 0.02 })", true, true},
    {"dense exponential", R"({ "fog": true, "fogColor": [0, 1, 0, 1], "fogMode": 2, "fogDensity": 5 })",
     false, true},
    {"linear, box past the end",
     R"({ "fog": true, "fogColor": [0, 1, 0, 1], "fogMode": 1, "fogStartDistance": 0.5,
        "fogEndDistance": 2 })",
     false, true},
    {"linear, box before the start",
     R"({ "fog": true, "fogColor": [0, 1, 0, 1], "fogMode": 1, "fogStartDistance": 10, "fogEndDistance": 20 })",
     true, true},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowFog, ::testing::ValuesIn(kFog), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// `brighter` is judged on the red channel alone, as the box's material has no green or blue to
// reflect.
struct LightCase {
    const char* name;
    const char* light; // a light object, or "" for none
    bool brighter;     // than ambient light alone
};

class WindowLights : public WindowTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(WindowLights, LightsReachTheBoxOnlyWhereTheyShine) {
    const auto& c = GetParam();
    // The ambient light is set explicitly, which gives the unlit box a known level: 0.2 * 255 = 51
    // in the red channel.
    const std::string dark =
        R"({ "name": "Look", "components": [ { "type": "RenderSettings", "fields": { "ambientLight": [0.2, 0.2, 0.2, 1] } } ] })";
    // The case without a light must not leave a trailing comma behind the settings object, which
    // would make the JSON invalid.
    load(sceneJson(dark + (std::string(c.light).empty() ? "" : ", " + std::string(c.light))));
    const int red = frames().at(kW / 2, kH / 2).r;
    const int ambientOnly = static_cast<int>(0.2f * 255);
    // A light that reaches the box has to lift red above 91. One that does not must leave it
    // between 45 and 57, so a small leak of light is caught as well.
    if (c.brighter)
        EXPECT_GT(red, ambientOnly + 40) << c.name;
    else
        EXPECT_NEAR(red, ambientOnly, 6) << c.name;
}

// The visible face is at z 2.5 and faces the camera. The point light at z 1 is 1.5 m from it,
// inside a range of 10 and outside a range of 0.5. Turning the directional light by 180 degrees
// makes it shine on the far side, and turning the spot by 90 degrees points its 40 degree cone
// along the X axis, past the box. An inactive object and a zero intensity must both count as no
// light.
const LightCase kLights[] = {
    {"no light", "", false},
    {"directional towards the box",
     R"({ "name": "L", "components": [ { "type": "Light", "fields": { "type": 0 } } ] })", true},
    {"directional away from the box",
     R"({ "name": "L", "rotation": [0, 180, 0], "components": [ { "type": "Light", "fields": { "type": 0 } } ] })",
     false},
    {"point light in range", R"({ "name": "L", "position": [0, 0, 1],
        "components": [ { "type": "Light", "fields": { "type": 1, "range": 10, "intensity": 2 } } ] })",
     true},
    {"point light out of range", R"({ "name": "L", "position": [0, 0, 1],
        "components": [ { "type": "Light", "fields": { "type": 1, "range": 0.5, "intensity": 2 } } ] })",
     false},
    {"spot light aimed at the box", R"({ "name": "L", "position": [0, 0, 0.5],
        "components": [ { "type": "Light", "fields": { "type": 2, "range": 20, "intensity": 3, "spotAngle": 40 } } ] })",
     true},
    {"spot light aimed aside", R"({ "name": "L", "position": [0, 0, 0.5], "rotation": [0, 90, 0],
        "components": [ { "type": "Light", "fields": { "type": 2, "range": 20, "intensity": 3, "spotAngle": 40 } } ] })",
     false},
    {"switched-off light",
     R"({ "name": "L", "active": false, "components": [ { "type": "Light", "fields": { "type": 0 } } ] })",
     false},
    {"zero intensity",
     R"({ "name": "L", "components": [ { "type": "Light", "fields": { "type": 0, "intensity": 0 } } ] })",
     false},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowLights, ::testing::ValuesIn(kLights), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(WindowTest, EmissionShowsOnlyWithItsKeyword) {
    // The two materials differ only in the keyword. Both have a black base colour, so lighting
    // adds nothing to them and green in the picture can come only from emission.
    const std::string glow =
        R"("material:Glow": { "color": [0, 0, 0, 1], "emissionColor": [0, 1, 0, 1], "keywords": ["_EMISSION"] },
                                "material:Off": { "color": [0, 0, 0, 1], "emissionColor": [0, 1, 0, 1] })";
    const std::string objs =
        R"({ "name": "G", "position": [-0.8, 0, 3], "components": [ { "type": "MeshRenderer",
            "fields": { "mesh": "mesh:Box", "materials": ["material:Glow"] } } ] },
        { "name": "O", "position": [0.8, 0, 3], "components": [ { "type": "MeshRenderer",
            "fields": { "mesh": "mesh:Box", "materials": ["material:Off"] } } ] })";
    // The standard box goes behind the camera so that it does not sit between the two test boxes.
    load(sceneJson(objs, glow, "[0, 0, -5]"));
    const Pixels p = frames();
    // The near faces run from 0.3 to 1.3 m either side of the view axis, at a depth of 2.5 m, and
    // 30 pixels from the centre falls inside both.
    const glm::u8vec4 left = p.at(kW / 2 - 30, kH / 2), right = p.at(kW / 2 + 30, kH / 2);
    EXPECT_GT(left.g, 200) << str(left);
    EXPECT_LT(right.g, 80) << str(right);
}

TEST_F(WindowTest, ABrokenInlineMeshIsReportedAndSkipped) {
    // Capturing starts before the load, so the warning is kept whether it is raised while loading
    // or while drawing.
    world.log().capture();
    load(sceneJson(
        std::string(kSun) +
            R"(, { "name": "Bad", "components": [ { "type": "MeshRenderer", "fields": { "mesh": "mesh:Bad" } } ] })",
        R"("mesh:Bad": { "shape": 5, "vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 7] })"));
    // Three frames, so that a warning repeated on each frame would be counted more than once
    // below.
    const Pixels p = frames(3);
    EXPECT_TRUE(reddish(p.at(kW / 2, kH / 2))) << "the rest still draws";
    int warnings = 0;
    // The mesh has three vertices, so valid indices are 0 to 2. The message gives the position in
    // the index list first and the value second: entry 2 holds 7.
    for (const auto& t : world.log().texts())
        if (t.find("mesh 'Bad'") != std::string::npos && t.find("index 2 is 7") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1) << "reported once, not every frame";
}

// ---- particles -------------------------------------------------------------------------------

TEST_F(WindowTest, ParticlesShowWhilePlayingAndVanishWhenStopped) {
    load(sceneJson(
        R"({ "name": "Fx", "position": [0, 0, 2], "rotation": [-90, 0, 0], "components": [ { "type": "ParticleSystem",
        "fields": { "playOnAwake": false, "emissionRate": 200, "startSize": 0.3, "startSpeed": 0.5, "startLifetime": 2,
                    "startColor": [1, 1, 0, 1] } } ] })",
        "", "[0, 0, -5]"));
    const glm::u8vec4 bg{0, 0, 255, 255};
    // With the box behind the camera and playOnAwake off, not a single pixel may differ from the
    // background.
    EXPECT_EQ(countDifferent(frames(3), {0, 0}, {kW, kH}, bg), 0) << "not playing yet";
    world.find("Fx")->getComponent<ParticleSystem>()->play();
    // 20 steps are a third of a second, about 66 particles at 200 a second. With a lifetime of 2 s
    // none of them has expired yet.
    const int shown = countDifferent(frames(20), {0, 0}, {kW, kH}, bg);
    EXPECT_GT(shown, 100);
    world.find("Fx")->getComponent<ParticleSystem>()->stop();
    // One frame after stop() the picture must be empty, although the particles had well over a
    // second left to live. Stopping therefore removes the live ones and does not merely end the
    // emission.
    EXPECT_EQ(countDifferent(frames(1), {0, 0}, {kW, kH}, bg), 0);
}

// ---- UI overlay ------------------------------------------------------------------------------

std::string canvasJson(const std::string& children) {
    // There is no camera in this scene. The canvas is drawn all the same, over black, which is the
    // background the text and fill cases compare with.
    return R"({ "scene": "U", "objects": [ { "id": "c", "name": "Canvas",
        "components": [ { "type": "Canvas", "fields": { "renderMode": 0 } } ], "children": [ )" +
           children + "] } ] }";
}

TEST_F(WindowTest, TextDrawsGlyphPixelsInsideItsRectOnly) {
    load(canvasJson(R"({ "name": "Label", "components": [
        { "type": "RectTransform", "fields": { "sizeDelta": [120, 40] } },
        { "type": "Text", "fields": { "text": "HELLO", "fontSize": 24, "color": [1, 1, 1, 1] } } ] })"));
    const Pixels p = frames();
    const glm::u8vec4 black{0, 0, 0, 255};
    // The rect is centred: x 20..140, y 40..80.
    const int inside = countDifferent(p, {20, 40}, {140, 80}, black);
    // The rect holds 4800 pixels. Some 80 changed ones show that glyphs were drawn, and fewer than
    // 2400 that the rect was not simply filled.
    EXPECT_GT(inside, 80) << "glyphs drawn";
    EXPECT_LT(inside, 120 * 40 / 2) << "letters, not a filled box";
    // The checks above and below keep four rows away from the rect's edges at 40 and 80.
    EXPECT_EQ(countDifferent(p, {0, 0}, {kW, 36}, black), 0) << "nothing above the rect";
    EXPECT_EQ(countDifferent(p, {0, 84}, {kW, kH}, black), 0) << "nothing below the rect";
}

// `style` is spliced into the Image's fields after its colour, so it is written without a leading
// comma.
struct FillCase {
    const char* name;
    const char* style; // further Image fields, or ""
    float amount;
    // Which quarters of the 80x80 image are filled: top-left, top-right, bottom-left, bottom-right.
    bool tl, tr, bl, br;
};

class WindowFill : public WindowTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(WindowFill, ImagesShowTheirFillAmount) {
    const auto& c = GetParam();
    load(canvasJson(std::string(R"({ "name": "Bar", "components": [
        { "type": "RectTransform", "fields": { "sizeDelta": [80, 80] } },
        { "type": "Image", "fields": { "color": [0, 1, 0, 1])") +
                    (std::string(c.style).empty() ? "" : ", " + std::string(c.style)) + " } } ] }"));
    // The amount is set through the component after loading, the way a game changes a bar while
    // running, and before the first frame is drawn.
    world.find("Bar")->getComponent<ui::Image>()->setFillAmount(c.amount);
    const Pixels p = frames();
    // The image spans x 40..120, y 20..100 (rows from the top); sample each quarter's middle.
    auto filled = [&](int x, int y) { return p.at(x, y).g > 200; };
    // Each sample is the middle of a 40x40 quarter, 20 pixels from its edges, so it does not hang
    // on how an edge or a radial cut is rounded.
    EXPECT_EQ(filled(60, 40), c.tl) << "top-left";
    EXPECT_EQ(filled(100, 40), c.tr) << "top-right";
    EXPECT_EQ(filled(60, 80), c.bl) << "bottom-left";
    EXPECT_EQ(filled(100, 80), c.br) << "bottom-right";
    EXPECT_FALSE(filled(20, 60)) << "outside the image";
}

const FillCase kFills[] = {
    {"full", "", 1.0f, true, true, true, true},
    {"horizontal half", "", 0.5f, true, false, true, false},
    {"empty", "", 0.0f, false, false, false, false},
    {"vertical half", R"("fillMethod": 1)", 0.5f, false, false, true, true},
    {"radial quarter clockwise", R"("fillMethod": 2)", 0.25f, false, true, false, false},
    {"radial quarter counter-clockwise", R"("fillMethod": 2, "fillClockwise": false)", 0.25f, true, false,
     false, false},
    {"radial three quarters", R"("fillMethod": 2)", 0.75f, false, true, true, true},
    {"radial half from the bottom", R"("fillMethod": 2, "fillOrigin": 2)", 0.5f, true, false, true, false},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowFill, ::testing::ValuesIn(kFills), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// ---- stereo ----------------------------------------------------------------------------------

TEST_F(WindowTest, StereoDrawsTwoEyesSideBySide) {
    load(sceneJson(kSun));
    const Pixels mono = frames();
    EXPECT_TRUE(reddish(mono.at(kW / 2, kH / 2)));

    auto& xr = world.service<xr::XrDevice>();
    // The same scene and window are switched over while running, so the mono picture above serves
    // as the reference: red at the exact centre, where stereo must show black.
    xr.loadDevice(xr::XrDevice::kCardboard);
    xr.setEnabled(true);
    const Pixels stereo = frames(2);
    // Each eye has half of the window, so the middles of the two views are at x 40 and x 120. The
    // box lies straight ahead and has to appear at both.
    EXPECT_TRUE(reddish(stereo.at(kW / 4, kH / 2))) << "left eye " << str(stereo.at(kW / 4, kH / 2));
    EXPECT_TRUE(reddish(stereo.at(3 * kW / 4, kH / 2))) << "right eye " << str(stereo.at(3 * kW / 4, kH / 2));
    EXPECT_TRUE(near(stereo.at(kW / 2, kH / 2), {0, 0, 0, 255})) << "the lens edge between the eyes is black";
    EXPECT_TRUE(near(stereo.at(0, 0), {0, 0, 0, 255})) << "so are the lens corners";

    // Switching back must take effect on the very next frame, which is why a single one is drawn.
    xr.setEnabled(false);
    EXPECT_TRUE(reddish(frames(1).at(kW / 2, kH / 2))) << "back to one view";
}

TEST_F(WindowTest, TheHeadPoseTurnsTheViewInStereo) {
    load(sceneJson(kSun));
    auto& xr = world.service<xr::XrDevice>();
    xr.loadDevice(xr::XrDevice::kCardboard);
    xr.setEnabled(true);
    // Turned 90 degrees, the view runs along the X axis, and the box at +Z ends up out of sight
    // for both eyes.
    xr.setHeadPose({0, 90, 0}); // looking right, away from the box
    const Pixels p = frames(2);
    EXPECT_FALSE(reddish(p.at(kW / 4, kH / 2)));
    EXPECT_FALSE(reddish(p.at(3 * kW / 4, kH / 2)));
}

TEST_F(WindowTest, TheMonoViewFollowsTheHeadOnlyWhileAGazePointerAsksAndStereoReportsItsEyes) {
    load(sceneJson(kSun));
    auto& xr = world.service<xr::XrDevice>();
    // The pose is set while stereo is off. The first frame shows that it is ignored, the second
    // that adding a GazePointer to the camera is enough for the same pose to count.
    xr.setHeadPose({0, 90, 0}); // looking right, away from the box
    EXPECT_TRUE(reddish(frames(1).at(kW / 2, kH / 2))) << "a flat view ignores the head";
    world.findWithTag("MainCamera")->addComponent<xr::GazePointer>();
    EXPECT_FALSE(reddish(frames(1).at(kW / 2, kH / 2))) << "a gaze-driven view follows it";
    xr.loadDevice(xr::XrDevice::kCardboard);
    xr.setEnabled(true);
    frames(2);
    // The eyes share the window side by side, so each is half as wide and just as high: 80 by 120.
    EXPECT_EQ(xr.eyeTextureWidth(), kW / 2);
    EXPECT_EQ(xr.eyeTextureHeight(), kH);
}

// ---- window events ---------------------------------------------------------------------------

TEST_F(WindowTest, KeysMouseAndCloseReachTheGame) {
    auto& input = world.service<input::Input>();
    // Events are put into SDL's own queue and picked up by the next step, the same path real input
    // takes. SDL copies the event when it is pushed, so the variable can be changed and pushed
    // again.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 10;
    click.button.y = 20;
    SDL_PushEvent(&click);
    world.step(kDt);
    EXPECT_TRUE(input.getKeyDown("Escape"));
    EXPECT_TRUE(input.getMouseButtonDown(0));
    // SDL counts rows from the top and the game's pointer from the bottom, so row 20 of 120
    // becomes y 100.
    EXPECT_EQ(input.mousePosition(), glm::vec2(10, kH - 20)) << "origin bottom-left";

    // The key code is still set from the first push; only the type changes, which turns the press
    // into a release of the same key.
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    world.step(kDt);
    EXPECT_TRUE(input.getKeyUp("Escape"));
    // Checked before the close event is sent, so the request seen at the end can come only from
    // that event and not from Escape.
    EXPECT_FALSE(world.service<app::Application>().quitRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    world.step(kDt);
    EXPECT_TRUE(world.service<app::Application>().quitRequested());
}

TEST_F(WindowTest, APadPlaysLikeKeyboardAndMouse) {
    auto& input = world.service<input::Input>();
    // The controller events are queued directly, so no pad has to be attached. Axis values run up
    // to 32767, which stands for a stick or trigger pushed all the way.
    auto axis = [](SDL_GameControllerAxis a, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(a);
        e.caxis.value = value;
        SDL_PushEvent(&e);
    };
    auto button = [](SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(b);
        SDL_PushEvent(&e);
    };
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // SDL reports a stick pushed away from the player as negative, while the game's Vertical axis
    // is positive for forward, so the sign has to flip on the way.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32767); // pushed away: forward
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    // 30000 of 32767 is about 0.92 of the trigger's travel, enough to count as a press of the left
    // mouse button.
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
    button(SDL_CONTROLLER_BUTTON_BACK, true);
    world.step(kDt);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
    EXPECT_NEAR(input.getAxis("Mouse X"), 1.0f, 1e-5f) << "full right stick: one unit per 1/60 s";
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), 0.0f);
    EXPECT_TRUE(input.getMouseButtonDown(0)) << "the right trigger fires";
    EXPECT_TRUE(input.getButtonDown("Jump"));
    EXPECT_TRUE(input.getKey("LeftShift"));
    EXPECT_TRUE(input.getKeyDown("Escape"));
    // Back is let go and a step is run before B goes down. Back already holds Escape, so without
    // this pause the fresh press checked below could not be told apart from the one still held.
    button(SDL_CONTROLLER_BUTTON_BACK, false);
    world.step(kDt);
    button(SDL_CONTROLLER_BUTTON_B, true); // B leaves too, as the Escape key does
    world.step(kDt);
    EXPECT_TRUE(input.getKeyDown("Escape"));
    EXPECT_TRUE(input.getButtonDown("Cancel"));

    // Inside the dead zone the sticks read 0; a trigger resting just under half way stays held
    // until it is let go below a third.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    // 15000 of 32767 is 0.46, and the trigger was down before, so it stays down. The 5000 sent
    // later is 0.15, below a third, and lets go. The gap between the two limits keeps a
    // half-pressed trigger from firing again and again. The stick's 3000 is 0.09 and reads as
    // exactly 0.
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 15000);
    button(SDL_CONTROLLER_BUTTON_A, false);
    world.step(kDt);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 0.0f);
    EXPECT_TRUE(input.getMouseButton(0));
    EXPECT_TRUE(input.getButtonUp("Jump"));
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 5000);
    world.step(kDt);
    EXPECT_TRUE(input.getMouseButtonUp(0));
}

TEST_F(WindowTest, AMousePressOnAButtonPressesItWhereTheWindowDrewIt) {
    // A small button in the lower right quarter of the window: hit only if the pointer and the
    // drawing agree on the screen's size.
    load(sceneJson(R"(
        { "id": "menu", "name": "Menu", "components": [ { "type": "MenuStateMachine", "fields": { "initialState": "A" } } ],
          "children": [ { "name": "A" }, { "name": "B", "active": false } ] },
        { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Button", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0.75, 0.25], "anchorMax": [0.75, 0.25], "sizeDelta": [20, 20] } },
            { "type": "Image" },
            { "type": "Button", "fields": { "onClick": [ { "target": "@menu/MenuStateMachine", "method": "setState", "arg": "B" } ] } } ] } ] })"));
    // One frame runs before the mouse is used, so the press meets a canvas that has already been
    // drawn.
    world.step(kDt);
    // The anchor puts the button's centre at x 120 and 30 up from the bottom. With a size of 20 it
    // covers window rows 80 to 100, and the event at row 90 hits its middle. If the pointer and
    // the layout used different screen sizes, or y were not flipped, the press would miss.
    auto press = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = kW * 3 / 4;
        e.button.y = kH * 3 / 4; // window rows run down: a quarter up from the bottom
        SDL_PushEvent(&e);
    };
    // Press and release go into separate steps, so the button sees the two as a click spread over
    // two frames. Its onClick then calls setState on the menu, and the state name is what shows
    // that the click arrived.
    press(SDL_MOUSEBUTTONDOWN);
    world.step(kDt);
    press(SDL_MOUSEBUTTONUP);
    world.step(kDt);
    EXPECT_EQ(world.find("Menu")->getComponent<ui::MenuStateMachine>()->currentState(), "B");
}

TEST_F(WindowTest, ASpriteTintsTheImageThatShowsIt) {
    load(sceneJson(R"(
        { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Plain", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0], "pivot": [0, 0] } },
            { "type": "Image", "fields": { "color": [1, 1, 1, 1] } } ] },
          { "name": "Tinted", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "pivot": [0, 0] } },
            { "type": "Image", "fields": { "color": [1, 1, 1, 1], "sprite": "sprite:Green" } } ] } ] })",
                   R"("sprite:Green": { "color": [0, 1, 0, 1] })"));
    // The two images cover the left and right half of the window. Both are white, and the sprite's
    // colour is multiplied in: white times (0, 1, 0) gives pure green, while the image without a
    // sprite stays white.
    const Pixels p = frames(1);
    EXPECT_TRUE(near(p.at(kW / 4, kH / 2), {255, 255, 255, 255}));
    EXPECT_TRUE(near(p.at(3 * kW / 4, kH / 2), {0, 255, 0, 255}));
}

// ---- screenshots -----------------------------------------------------------------------------

class Screenshots : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The folder is named after the running test, so the cases do not see each other's files.
        dir = std::filesystem::path(HM_BINARY_DIR) / "test-screenshots" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files from an earlier run would satisfy the checks that a screenshot exists, or upset
        // those that none does. Removing a folder that is not there is no error.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::filesystem::path dir;
};

TEST_F(Screenshots, APngOfTheFrameIsWrittenAtItsGameTime) {
    if (!window) return;
    load(sceneJson(kSun));
    world.log().capture();
    const auto file = (dir / "shot.png").string();
    // 0.1 s is exactly six steps. The checks come after five and after seven, so the result does
    // not depend on how the summed step times round at the sixth.
    scheduleScreenshot(world, 0.1, file);
    for (int i = 0; i < 5; ++i)
        world.step(kDt);
    EXPECT_FALSE(std::filesystem::exists(file)) << "not before its time";
    for (int i = 0; i < 2; ++i)
        world.step(kDt);
    ASSERT_TRUE(std::filesystem::exists(file));
    // A request is dropped from the list once it has been served, so the same picture is not
    // written again on later frames.
    EXPECT_EQ(window->pendingScreenshots(), 0u);
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds; the file's own channel count goes to n. The
    // offset of the centre pixel below relies on it: (60 * 160 + 80) * 4 = 38720 bytes.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    const unsigned char* c = data + ((kH / 2) * kW + kW / 2) * 4;
    EXPECT_TRUE(reddish({c[0], c[1], c[2], c[3]}));
    const unsigned char* top = data; // row 0 is the top of the view
    EXPECT_TRUE(near({top[0], top[1], top[2], top[3]}, {0, 0, 255, 255}));
    stbi_image_free(data);
}

TEST_F(Screenshots, AnUnwritablePathIsAnErrorAndLeavesNothingBehind) {
    if (!window) return;
    load(sceneJson());
    world.log().capture();
    const auto file = (dir / "missing-folder" / "shot.png").string();
    // A frame is drawn first, so that there is a picture to save and the error can come only from
    // the path.
    world.step(kDt);
    // The direct call hands the error back to its caller, with the path in the message. A
    // scheduled screenshot has no caller left to tell when it is due, so the same failure goes to
    // the log instead.
    auto r = window->takeScreenshot(file);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find(file), std::string::npos) << r.error();
    scheduleScreenshot(world, 0.0, file);
    world.step(kDt);
    bool logged = false;
    for (const auto& t : world.log().texts())
        logged = logged || t.find("cannot write") != std::string::npos;
    EXPECT_TRUE(logged);
    // This also shows that the missing parent folder is not created along the way.
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no partial file";
}

TEST(ScreenshotOption, TimeColonFile) {
    struct Case {
        const char* value;
        bool ok;
        double time;
        const char* file;
    };
    // The first colon separates the time from the file, so later colons belong to the path:
    // "0:/tmp/a:b.png" gives 0 and "/tmp/a:b.png". A missing colon, a negative time, text that is
    // no number and an empty file name are errors. So is "nan", which number parsers commonly
    // accept and which would never compare as due.
    const Case cases[] = {
        {"1.5:shot.png", true, 1.5, "shot.png"},
        {"0:/tmp/a:b.png", true, 0.0, "/tmp/a:b.png"},
        {"shot.png", false, 0, ""},
        {"-1:shot.png", false, 0, ""},
        {"soon:shot.png", false, 0, ""},
        {"2:", false, 0, ""},
        {"nan:x.png", false, 0, ""},
    };
    for (const auto& c : cases) {
        auto r = parseScreenshotOption(c.value);
        // ASSERT stops here if the outcome is the wrong way round, so the value further down is
        // read only from a result that holds one.
        ASSERT_EQ(r.ok(), c.ok) << c.value;
        if (!c.ok) {
            EXPECT_NE(r.error().find(c.value), std::string::npos) << r.error();
            continue;
        }
        EXPECT_EQ(r->first, c.time) << c.value;
        EXPECT_EQ(r->second, c.file) << c.value;
    }
}

TEST(WindowHeadless, ScreenshotsWithoutAWindowAreSkippedWithAWarning) {
    // This world never gets a window. A screenshot that falls due must then neither crash nor
    // write a file, and the log has to say why there is none.
    core::World world;
    world.log().capture();
    scheduleScreenshot(world, 0.0, "never.png");
    world.step(kDt);
    EXPECT_FALSE(std::filesystem::exists("never.png"));
    bool warned = false;
    for (const auto& t : world.log().texts())
        warned = warned || t.find("skipped") != std::string::npos;
    EXPECT_TRUE(warned);
}

} // namespace
} // namespace hm::render

namespace hm::render {
namespace {

// A small night scene with everything the renderer draws at once; the picture is kept in the
// build folder for a person to look at.
const char* kDemo = R"({ "scene": "Demo",
  "assets": {
    "mesh:Ground": { "shape": 3, "size": [40, 0, 40] },
    "mesh:Box": { "shape": 0, "size": [1, 1, 1] },
    "mesh:Ball": { "shape": 1, "size": [1, 1, 1] },
    "mesh:Pill": { "shape": 2, "size": [0.8, 1.8, 0.8] },
    "mesh:Drum": { "shape": 4, "size": [0.8, 1.0, 0.8] },
    "material:Mud": { "color": [0.35, 0.3, 0.25, 1] },
    "material:Crate": { "color": [0.7, 0.45, 0.2, 1] },
    "material:Skin": { "color": [0.4, 0.55, 0.35, 1] },
    "material:Steel": { "color": [0.6, 0.6, 0.7, 1] },
    "material:Lamp": { "color": [0.1, 0.1, 0.1, 1], "emissionColor": [1, 0.8, 0.4, 1], "keywords": ["_EMISSION"] },
    "material:Glass": { "color": [0.3, 0.6, 1.0, 0.4] }
  },
  "objects": [
    { "id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": [0, 1.7, -4], "rotation": [10, 0, 0],
      "components": [ { "type": "Camera", "fields": { "fieldOfView": 60 } },
                      { "type": "Light", "fields": { "type": 2, "range": 25, "intensity": 2.5, "spotAngle": 35 } } ] },
    { "name": "Night", "components": [ { "type": "RenderSettings", "fields": { "ambientLight": [0.12, 0.12, 0.18, 1],
        "fog": true, "fogColor": [0.05, 0.07, 0.12, 1], "fogMode": 3, "fogDensity": 0.06 } } ] },
    { "name": "Moon", "rotation": [40, 30, 0], "components": [ { "type": "Light", "fields": { "type": 0, "intensity": 0.35,
        "color": [0.6, 0.7, 1, 1] } } ] },
    { "name": "Ground", "components": [ { "type": "MeshRenderer", "fields": { "mesh": "mesh:Ground", "materials": ["material:Mud"] } } ] },
    { "name": "Crate", "position": [-1.6, 0.5, 2], "rotation": [0, 25, 0],
      "components": [ { "type": "MeshRenderer", "fields": { "mesh": "mesh:Box", "materials": ["material:Crate"] } } ] },
    { "name": "Zombie", "position": [0.2, 0.9, 3.5],
      "components": [ { "type": "MeshRenderer", "fields": { "mesh": "mesh:Pill", "materials": ["material:Skin"] } } ],
      "children": [ { "name": "Head", "position": [0, 1.15, 0], "scale": [0.5, 0.5, 0.5],
        "components": [ { "type": "MeshRenderer", "fields": { "mesh": "mesh:Ball", "materials": ["material:Skin"] } } ] } ] },
    { "name": "Drum", "position": [1.8, 0.5, 2.5],
      "components": [ { "type": "MeshRenderer", "fields": { "mesh": "mesh:Drum", "materials": ["material:Steel"] } } ] },
    { "name": "Window", "position": [-0.8, 1.2, 1.0], "scale": [0.8, 0.8, 0.05],
      "components": [ { "type": "MeshRenderer", "fields": { "mesh": "mesh:Box", "materials": ["material:Glass"] } } ] },
    { "name": "Fire", "position": [3.4, 0.1, 4.2],
      "components": [ { "type": "Light", "fields": { "type": 1, "range": 6, "intensity": 2, "color": [1, 0.5, 0.1, 1] } } ],
      "children": [
        { "name": "Flames", "rotation": [-90, 0, 0], "components": [ { "type": "ParticleSystem", "fields": {
            "emissionRate": 120, "startLifetime": 0.8, "startSpeed": 1.5, "startSize": 0.25, "coneAngle": 15,
            "startColor": [1, 0.6, 0.1, 0.9] } } ] },
        { "name": "Ember", "position": [0, 0.1, 0], "scale": [0.3, 0.2, 0.3],
          "components": [ { "type": "MeshRenderer", "fields": { "mesh": "mesh:Ball", "materials": ["material:Lamp"] } } ] } ] },
    { "name": "Sign", "position": [-2.5, 1.6, 4], "rotation": [0, -20, 0], "scale": [0.01, 0.01, 0.01],
      "components": [ { "type": "Canvas", "fields": { "renderMode": 1 } },
                      { "type": "RectTransform", "fields": { "sizeDelta": [140, 50] } },
                      { "type": "Image", "fields": { "color": [0.1, 0.1, 0.1, 0.8] } } ],
      "children": [ { "name": "SignText", "components": [ { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
        { "type": "Text", "fields": { "text": "SAFE HOUSE", "fontSize": 20, "color": [1, 0.9, 0.6, 1] } } ] } ] },
    { "name": "HUD", "components": [ { "type": "Canvas", "fields": { "renderMode": 0 } } ], "children": [
      { "name": "HealthBack", "components": [
          { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                                 "anchoredPosition": [16, -16], "sizeDelta": [200, 18] } },
          { "type": "Image", "fields": { "color": [0.2, 0, 0, 0.8] } } ] },
      { "name": "Health", "components": [
          { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                                 "anchoredPosition": [16, -16], "sizeDelta": [200, 18] } },
          { "type": "Image", "fields": { "color": [0.8, 0.1, 0.1, 1] } } ] },
      { "name": "Wave", "components": [
          { "type": "RectTransform", "fields": { "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                                 "anchoredPosition": [-16, -10], "sizeDelta": [200, 40] } },
          { "type": "Text", "fields": { "text": "Wave 1 - Kills: 7", "fontSize": 22, "color": [1, 1, 1, 1] } } ] },
      { "name": "Gaze", "components": [
          { "type": "RectTransform", "fields": { "sizeDelta": [40, 40] } },
          { "type": "Image", "fields": { "color": [1, 1, 1, 0.9], "fillMethod": 2 } } ] } ] }
  ] })";

TEST_F(WindowTest, DemoSceneSavesAPicture) {
    // A bigger window than the other cases: this one is for looking at.
    window->close();
    WindowOptions o;
    o.width = 640;
    o.height = 360;
    o.hidden = true;
    o.vsync = false;
    ASSERT_TRUE(window->open(o).ok());
    load(kDemo);
    world.find("HUD/Health")->getComponent<ui::Image>()->setFillAmount(0.7f);
    world.find("HUD/Gaze")->getComponent<ui::Image>()->setFillAmount(0.6f);
    // Capturing starts after the load, so the log check below covers what is said while the scene
    // runs and is drawn: either nothing, or the screenshot message as the last entry.
    world.log().capture();
    const auto file = (std::filesystem::path(HM_BINARY_DIR) / "render-demo.png").string();
    scheduleScreenshot(world, 0.5, file);
    // 40 steps are 0.67 s, past the 0.5 s at which the picture is due.
    const Pixels p = frames(40);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(world.log().texts().empty() ||
                world.log().texts().back().find("screenshot written") != std::string::npos);
    // The health bar's filled part is red, its empty part the dark back.
    EXPECT_GT(p.at(16 + 70, 16 + 9).r, 150);
    // The bar starts at x 16 and is 200 wide, so 0.7 fills it up to x 156: the sample at 86 is in
    // the filled part, the one at 206 beyond it. There the back shows, 0.2 red at 0.8 opacity,
    // which is about 41 and stays below 100 even over a white scene (41 + 51 = 92).
    EXPECT_LT(p.at(16 + 190, 16 + 9).r, 100);

    auto& xr = world.service<xr::XrDevice>();
    xr.loadDevice(xr::XrDevice::kCardboard);
    xr.setEnabled(true);
    // Stereo frames have to be drawn before the call below, which saves the current picture at
    // once instead of waiting for a time.
    frames(2);
    EXPECT_TRUE(
        window->takeScreenshot((std::filesystem::path(HM_BINARY_DIR) / "render-demo-stereo.png").string())
            .ok());
}

} // namespace
} // namespace hm::render

namespace hm::render {
namespace {

// Screenshot runs on build machines rely on this: with no display and no driver asked for, the
// window still opens (SDL draws offscreen) instead of failing.
TEST(WindowNoDisplay, OpensWithoutADisplay) {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (std::getenv(v)) GTEST_SKIP() << "a display is reachable here (" << v << ")";
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // Copied into a string at once, because the pointer from getenv may stop being valid when the
    // environment is changed on the next line.
    const std::string saved = before ? before : "";
    // The window cases set this variable for the whole process and leave it set, so it has to be
    // cleared here for the window to choose a driver by itself.
    unsetenv("SDL_VIDEODRIVER");
    core::World world;
    WindowOptions o;
    o.width = 32;
    o.height = 32;
    o.hidden = true;
    o.vsync = false;
    auto opened = enableWindow(world, o);
    // Restored straight after the attempt, before a skip or a failure can leave the test, so that
    // later tests find the environment as it was.
    if (!saved.empty()) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    if (!opened) {
        // Only acceptable when GL itself is missing, not the display.
        EXPECT_EQ(opened.error().find("no video driver"), std::string::npos) << opened.error();
        GTEST_SKIP() << opened.error();
    }
    // Opening alone does not prove much; a frame also has to be drawn and read back.
    world.step(kDt);
    EXPECT_TRUE(world.service<WindowRenderer>().readPixels().ok());
}

} // namespace
} // namespace hm::render
