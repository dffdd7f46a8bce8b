/*
 * Goes through the message boxes the window double recorded, in the order they were shown, keeps
 * those with the game's error title and cuts the labelled lines out of their text. ShownLabels
 * builds on the same list for tests that compare labels alone.
 */
#pragma once
// The error reports a test showed the player, read back from the window
// double's message boxes.
#include <string>
#include <vector>

#include "double/WindowDouble.h"

struct ShownReport {
    std::string file;
    std::string label;
    std::string error;  // the platform's name of the result code
};

// The text after the first `key`, up to the newline or the end. A missing key gives an empty
// string, just as an empty value does.
inline std::string BoxField(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size();
    const size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline std::vector<ShownReport> ShownReports(const WindowDouble& win) {
    std::vector<ShownReport> reports;
    for (const MessageBoxRecord& box : win.messageBoxes) {
        if (box.title != "Tumbaroo encountered an error!")
            continue;
        reports.push_back({BoxField(box.text, "  Filename: "), BoxField(box.text, "  Extra Info: "),
                           BoxField(box.text, "  Error: ")});
    }
    return reports;
}

inline std::vector<std::string> ShownLabels(const WindowDouble& win) {
    std::vector<std::string> labels;
    for (const ShownReport& r : ShownReports(win))
        labels.push_back(r.label);
    return labels;
}
