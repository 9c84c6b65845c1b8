#pragma once
// What the editor tells on stdout under --log-actions: a line per thing done
// ("action: save level1.json") and, for a script that drives the window with
// the mouse, where a control is drawn ("at hierarchy:Level/Route 130 208",
// window pixels from the top-left), told again only when it moves.

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace editor {

class ActionLog {
public:
    ActionLog(std::ostream& out, bool on) : out_(out), on_(on) {}
    bool on() const { return on_; }
    void action(const std::string& what) {
        if (!on_) return;
        out_ << "action: " << what << "\n";
        out_.flush();
    }
    void place(const std::string& what, float x, float y) {
        if (!on_) return;
        const std::pair<int, int> at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        auto it = places_.find(what);
        if (it != places_.end() && it->second == at) return;
        places_[what] = at;
        out_ << "at " << what << " " << at.first << " " << at.second << "\n";
        out_.flush();
    }

private:
    std::ostream& out_;
    bool on_;
    std::map<std::string, std::pair<int, int>> places_;
};

}  // namespace editor
