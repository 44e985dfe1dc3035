#include "shell/TestButtonGoToScene.h"

#include "platform/engine/Scene.h"

namespace rl {

const MethodTable& TestButtonGoToScene::Methods() const {
    static const auto table = MethodTable::Of<TestButtonGoToScene>({{"GoToScene", &TestButtonGoToScene::GoToScene}});
    return table;
}

void TestButtonGoToScene::GoToScene() {
    // Outside a frame the load happens at once and destroys this component,
    // field and all, while the loader still reads the name: pass a copy.
    const std::string scene = m_sceneToGo;
    SceneManager::LoadScene(scene);
}

}  // namespace rl
