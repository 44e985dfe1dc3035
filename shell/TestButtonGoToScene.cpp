#include "shell/TestButtonGoToScene.h"

#include "platform/engine/Scene.h"

namespace rl {

const MethodTable& TestButtonGoToScene::Methods() const {
    static const auto table = MethodTable::Of<TestButtonGoToScene>({{"GoToScene", &TestButtonGoToScene::GoToScene}});
    return table;
}

void TestButtonGoToScene::GoToScene() { SceneManager::LoadScene(m_sceneToGo); }

}  // namespace rl
