// The scene object: how a screen starts and ends its scripted part.
#include "ZoomFixture.h"

#include "zoom/model/ZScene.h"

namespace {

// Loads a scene whose single child records the init and terminate events it hears, then starts,
// ends and copies the scene and compares the recorded order.
class SceneTest : public ZoomTest {
protected:
    // A scene with one child that records the events it is sent.
    ZScene& Load(const std::string& sceneAttributes = "")
    {
        EXPECT_TRUE(LoadText(document("<SCENE id=\"s\" " + sceneAttributes + "><OBJECT id=\"child\"><Scripts>"
                                      "<OnInit>record('init')</OnInit><OnTerminate>record('terminate')</OnTerminate>"
                                      "</Scripts></OBJECT></SCENE>")))
            << Log();
        auto* scene = dynamic_cast<ZScene*>(&Object("s"));
        EXPECT_NE(scene, nullptr);
        return *scene;
    }
};

TEST_F(SceneTest, StartingTwiceEndsTheFirstStartAndEndingNeedsNoStart)
{
    ZScene& scene = Load();
    EXPECT_EQ(scene.GetTag(), "SCENE");
    // Ending a scene that was never started still sends the event to its children.
    scene.Terminate();
    EXPECT_EQ(Seen(), "terminate");
    EXPECT_FALSE(scene.IsSceneStarted());
    scene.Init();
    // A second start first ends the running one, so the child hears terminate between the two
    // inits.
    scene.Init();
    EXPECT_EQ(Seen(), "init terminate init");
    EXPECT_TRUE(scene.IsSceneStarted());
    scene.Terminate();
    EXPECT_EQ(Seen(), "terminate");
    EXPECT_FALSE(scene.IsSceneStarted());
}

TEST_F(SceneTest, AGivenTagIsKept)
{
    ZScene scene;
    scene.SetTag("menu");
    // The scene sets its own tag only when none was given beforehand, so the tag must be set
    // before this call.
    EXPECT_TRUE(scene.Init(zoom.get(), nullptr, nullptr, "", nullptr, 0));
    EXPECT_EQ(scene.GetTag(), "menu");
    scene.Clear(false);
}

TEST_F(SceneTest, ACopyStartsInTheStateOfItsOriginal)
{
    ZScene& scene = Load();
    scene.Init();
    // Reading the record empties it, which drops the original's init before the copy is tested.
    Seen();
    auto* copy = dynamic_cast<ZScene*>(zoom->DuplicateObject(&scene, true, false, &zoom->Root(), true));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSceneStarted());
    copy->Init();
    EXPECT_EQ(Seen(), "terminate init") << "the copy's own child hears its first start as a restart";
}

} // namespace
