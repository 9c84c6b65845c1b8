#include "platform/scene/Assets.h"

#include <fstream>
#include <sstream>

namespace throng {

namespace fs = std::filesystem;

Assets::Assets(fs::path root) : root_(fs::weakly_canonical(fs::absolute(root))) {}

fs::path Assets::resolve(std::string_view relative) const {
    const std::string text(relative);
    fs::path p(text);
    if (text.empty()) throw AssetError("an empty asset path");
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        throw AssetError("'" + text + "' is an absolute path; asset paths are relative to the assets folder");
    fs::path norm = p.lexically_normal();
    if (!norm.empty() && *norm.begin() == "..")
        throw AssetError("'" + text + "' leaves the assets folder");
    fs::path full = fs::weakly_canonical(root_ / norm);
    auto rel = full.lexically_relative(root_);
    if (rel.empty() || *rel.begin() == "..")
        throw AssetError("'" + text + "' leads outside the assets folder");
    return full;
}

nlohmann::ordered_json readJsonFile(const fs::path& full, const std::string& shownAs) {
    std::ifstream in(full, std::ios::binary);
    if (!in) throw AssetError(shownAs + ": cannot open the file (does it exist?)");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return nlohmann::ordered_json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        auto pos = what.find("parse error");
        throw AssetError(shownAs + ": not valid JSON: " + (pos == std::string::npos ? what : what.substr(pos)));
    }
}

nlohmann::ordered_json Assets::readJson(std::string_view relative) const {
    return readJsonFile(resolve(relative), std::string(relative));
}

}  // namespace throng
