#pragma once
// Waits for the first touch that does not land on an interface element,
// hides the start panel and starts the run, once per level.

#include "platform/scene/Table.h"

class StartTheGame : public throng::Component {
    THRONG_COMPONENT(StartTheGame)
public:
    throng::Ref<throng::Object> startingPanel;

    static void describe(throng::Table<StartTheGame>& t) {
        t.state("firstClick", &StartTheGame::firstClick);
        t.setting("startingPanel", &StartTheGame::startingPanel).tooltip("The start panel shown until the first touch");
        t.operation("hideTutorial", &StartTheGame::hideTutorial);
    }

    void hideTutorial();
    bool started() const { return firstClick; }

protected:
    void onFrame() override;

private:
    bool firstClick = false;
};
