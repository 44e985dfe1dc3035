// What leak checks read from the engine: how many objects and components are
// alive, and which scenes exist to be visited.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

using namespace rl;

namespace {

struct Tag : Component {};

TEST(Census, LiveCountFollowsEveryWayObjectsAndComponentsGo) {
    Engine engine;
    SceneManager::Register("Other", [](Scene&) {});
    const size_t before = Object::LiveCount();

    // An object with two components and a child: four objects alive.
    auto* root = GameObject::Create("root");
    root->AddComponent<Tag>();
    root->AddComponent<Tag>();
    GameObject::Create("child", root);
    EXPECT_EQ(Object::LiveCount(), before + 4);

    // A deferred destroy still counts until the end of the frame.
    Destroy(root->GetComponent<Tag>());
    EXPECT_EQ(Object::LiveCount(), before + 4);
    engine.Step(0.016f);
    EXPECT_EQ(Object::LiveCount(), before + 3);

    DestroyImmediate(root);
    EXPECT_EQ(Object::LiveCount(), before);

    // A scene load frees what the scene held; a survivor stays counted.
    GameObject::Create("local")->AddComponent<Tag>();
    DontDestroyOnLoad(GameObject::Create("keeper"));
    SceneManager::LoadScene("Other");
    EXPECT_EQ(Object::LiveCount(), before + 1);
}

TEST(Census, LiveCountIsBackWhenTheEngineIsGone) {
    const size_t before = Object::LiveCount();
    {
        Engine engine;
        DontDestroyOnLoad(GameObject::Create("keeper"));
        GameObject::Create("local")->AddComponent<Tag>();
    }
    EXPECT_EQ(Object::LiveCount(), before);
}

TEST(Census, SceneNamesListEveryRegisteredSceneOnce) {
    Engine engine;
    EXPECT_TRUE(engine.SceneNames().empty());
    SceneManager::Register("PrincessGame", [](Scene&) {});
    SceneManager::Register("MainMenu", [](Scene&) {});
    SceneManager::Register("MainMenu", [](Scene&) {});  // a second registration replaces the first
    EXPECT_EQ(engine.SceneNames(), (std::vector<std::string>{"MainMenu", "PrincessGame"}));
}

}  // namespace
