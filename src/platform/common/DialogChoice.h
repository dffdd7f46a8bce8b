#pragma once
// The messages of a choice control (DLGCTL_CHOICE), the same for the SDL
// dialogs and the double: its list of texts and the index shown.
#include <string>
#include <vector>

#include "platform/Window.h"

inline LResult ChoiceMessage(std::vector<std::string>& items, int& selected, uint32_t message,
                             WParam wParam, LParam lParam) {
    switch (message) {
        case CB_RESETCONTENT:
            items.clear();
            selected = -1;
            return 0;
        case CB_ADDSTRING: {
            const char* text = reinterpret_cast<const char*>(lParam);
            items.emplace_back(text != nullptr ? text : "");
            return static_cast<LResult>(items.size() - 1);
        }
        case CB_SETCURSEL:
            if (wParam >= items.size()) {
                selected = -1;
                return -1;
            }
            selected = static_cast<int>(wParam);
            return selected;
        case CB_GETCURSEL:
            return selected;
        default:
            return 0;
    }
}
