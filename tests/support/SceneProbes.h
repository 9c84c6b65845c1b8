#pragma once
// Component types for scene-file, clone and dump tests. Unlike Recorder they
// are made by the registry's factory, so a scene file can name them; they log
// their callbacks, tagged with the object's path, into one shared log.
//
// Call registerSceneProbes() before loading a file that names them.

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Table.h"
#include "support/Recorder.h"

namespace throng::test {

class SceneProbe : public Component {
    THRONG_COMPONENT(SceneProbe)
public:
    static inline CallLog log;

    float speed = 0;
    bool flag = false;
    Vec3 offset{0.0f};
    Ref<Object> target;
    Ref<SceneProbe> partner;
    std::vector<Ref<Object>> others;
    int frames = 0;

    // What the references read when onCreate ran: "target|partner's object".
    std::string seenAtCreate;

    static void describe(Table<SceneProbe>& t) {
        t.setting("speed", &SceneProbe::speed);
        t.setting("flag", &SceneProbe::flag);
        t.setting("offset", &SceneProbe::offset);
        t.setting("target", &SceneProbe::target);
        t.setting("partner", &SceneProbe::partner);
        t.setting("others", &SceneProbe::others);
        t.state("frames", &SceneProbe::frames);
    }

protected:
    void onCreate() override {
        seenAtCreate = pathOr(target.get()) + "|" + pathOr(partner ? &partner->object() : nullptr);
        note("create");
    }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onFrame() override { ++frames; }
    void onDestroy() override { note("destroy"); }

private:
    std::string pathOr(const Object* o) const { return o ? world().pathOf(*o) : "none"; }
    void note(const char* what) { log.push_back(world().pathOf(object()) + ":" + what); }
};

// Holds a template to clone, as a spawner in the game would.
class SceneSpawner : public Component {
    THRONG_COMPONENT(SceneSpawner)
public:
    Template prefab;
    static void describe(Table<SceneSpawner>& t) { t.setting("prefab", &SceneSpawner::prefab); }
};

inline void registerSceneProbes() {
    Registry::global().add<SceneProbe>();
    Registry::global().add<SceneSpawner>();
}

}  // namespace throng::test
