// The "Options" box: the window, the frames, the sound and the list of keys.
#include "frontend/Options.h"

#include <algorithm>

#include "app/Settings.h"
#include "audio/SoundControls.h"
#include "audio/SoundEffects.h"
#include "game/GameState.h"
#include "report/ErrorReport.h"
#include "report/Program.h"
#include "resources/Resources.h"

namespace {
constexpr const char* kSourceName = kMainModule;

constexpr int kFrameWidth = 640;  // the game's frame, which the window shows scaled
constexpr int kFrameHeight = 480;

// What the box shows, as the player sets it.
struct Choice {
    bool fullscreen = false;
    ScalingMode scaling = ScalingMode::Smooth;
    int width = 0, height = 0;  // the window's size when not fullscreen
    FrameRate frameRate = FrameRate::Display;
    bool music = true;
    bool effects = true;
    int volume = 100;
    bool operator==(const Choice&) const = default;
};

// The box while it is open: what was there when it opened, what it shows now,
// the window sizes its size choice offers, and the sound of the game behind it.
struct OptionsBox {
    Choice opened;
    Choice now;
    std::vector<std::pair<int, int>> sizes;
    SoundMoment behind;
} g_box;

Choice CurrentChoice() {
    const Settings& current = TheSettings().current;
    Choice choice;
    choice.fullscreen = current.fullscreen;
    choice.scaling = current.scaling;
    choice.width = current.windowWidth;
    choice.height = current.windowHeight;
    choice.frameRate = current.frameRate;
    choice.music = g_soundSettings.music;
    choice.effects = g_soundSettings.effects;
    choice.volume = g_soundSettings.volume;
    WindowShape shape;
    if (Win().GetWindowShape(g_hWnd, &shape)) {
        choice.fullscreen = shape.fullscreen;
        choice.width = shape.width;
        choice.height = shape.height;
    }
    return choice;
}

// The sizes offered: each whole multiple of the frame that fits the screen,
// after the window's own size when it is none of them.
std::vector<std::pair<int, int>> SizeList(const Choice& choice, int largestScale) {
    std::vector<std::pair<int, int>> sizes;
    for (int scale = 1; scale <= std::max(1, largestScale); ++scale) {
        sizes.emplace_back(scale * kFrameWidth, scale * kFrameHeight);
    }
    const std::pair<int, int> own{choice.width, choice.height};
    if (choice.width > 0 && choice.height > 0 &&
        std::find(sizes.begin(), sizes.end(), own) == sizes.end()) {
        sizes.insert(sizes.begin(), own);
    }
    return sizes;
}

std::string SizeText(std::pair<int, int> size) {
    if (size.first % kFrameWidth == 0 && size.second == size.first / kFrameWidth * kFrameHeight) {
        return WindowSizeChoice(size.first / kFrameWidth, kFrameWidth, kFrameHeight);
    }
    return std::to_string(size.first) + " x " + std::to_string(size.second);
}

void FillChoice(WindowHandle hDlg, int id, const std::vector<std::string>& items, int selected) {
    Win().SendDlgItemMessage(hDlg, id, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
        Win().SendDlgItemMessage(hDlg, id, CB_ADDSTRING, 0, reinterpret_cast<LParam>(item.c_str()));
    }
    Win().SendDlgItemMessage(hDlg, id, CB_SETCURSEL, static_cast<WParam>(selected), 0);
}

void Tick(WindowHandle hDlg, int id, bool on) {
    Win().SendDlgItemMessage(hDlg, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void ShowChoice(WindowHandle hDlg, const Choice& choice) {
    Tick(hDlg, IDC_OPT_FULLSCREEN, choice.fullscreen);
    FillChoice(hDlg, IDC_OPT_SCALING, ScalingChoices(),
               choice.scaling == ScalingMode::Sharp ? 1 : 0);
    std::vector<std::string> sizes;
    int selected = 0;
    for (size_t i = 0; i < g_box.sizes.size(); ++i) {
        sizes.push_back(SizeText(g_box.sizes[i]));
        if (g_box.sizes[i] == std::make_pair(choice.width, choice.height)) {
            selected = static_cast<int>(i);
        }
    }
    FillChoice(hDlg, IDC_OPT_SIZE, sizes, selected);
    FillChoice(hDlg, IDC_OPT_FRAMES, FrameChoices(), choice.frameRate == FrameRate::Max ? 1 : 0);
    Tick(hDlg, IDC_OPT_MUSIC, choice.music);
    Tick(hDlg, IDC_OPT_EFFECTS, choice.effects);
    FillChoice(hDlg, IDC_OPT_VOLUME, VolumeChoices(), std::clamp(choice.volume, 0, 100) / 10);
}

void ShowKeys(WindowHandle hDlg) {
    std::string columns[4];
    const std::vector<ControlRow>& rows = ControlRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        const char* cells[4] = {rows[r].what, rows[r].mouse, rows[r].keyboard, rows[r].pad};
        for (int c = 0; c < 4; ++c) {
            columns[c] += (r == 0 ? "" : "\n");
            columns[c] += cells[c];
        }
    }
    const int ids[4] = {IDC_OPT_KEYS_WHAT, IDC_OPT_KEYS_MOUSE, IDC_OPT_KEYS_KEYBOARD,
                        IDC_OPT_KEYS_PAD};
    for (int c = 0; c < 4; ++c) {
        Win().SetDlgItemText(hDlg, ids[c], columns[c].c_str());
    }
}

// What the box shows, applied for this run (nothing is saved): the window at
// once, the scaling and the frames from the next frame shown, the sound as
// for the game behind the box.
void Apply(const Choice& choice, const Choice& before) {
    Settings& current = TheSettings().current;
    current.scaling = choice.scaling;
    current.frameRate = choice.frameRate;
    if (choice.fullscreen != before.fullscreen || choice.width != before.width ||
        choice.height != before.height) {
        WindowShape shape;
        shape.fullscreen = choice.fullscreen;
        if (choice.width != before.width || choice.height != before.height) {
            shape.width = choice.width;
            shape.height = choice.height;
        }
        if (!Win().SetWindowShape(g_hWnd, shape)) {
            REPORT_SILENT(static_cast<int32_t>(Win().GetLastError()), "SetWindowShape(OPTIONS)");
        }
    }
    g_soundSettings.music = choice.music;
    g_soundSettings.effects = choice.effects;
    g_soundSettings.volume = choice.volume;
    ApplySoundControls(g_box.behind);
}

// OK: what the player changed in the box goes into the settings file, in one
// write; what the box shows unchanged (an option of this run among it) is
// left as the file has it.
void Keep(const Choice& opened, const Choice& chosen) {
    ChangeSetting([&opened, &chosen](Settings& s) {
        if (chosen.fullscreen != opened.fullscreen) {
            s.fullscreen = chosen.fullscreen;
        }
        if (chosen.scaling != opened.scaling) {
            s.scaling = chosen.scaling;
        }
        if (chosen.width != opened.width || chosen.height != opened.height) {
            s.windowWidth = chosen.width;
            s.windowHeight = chosen.height;
            s.maximised = false;
        }
        if (chosen.frameRate != opened.frameRate) {
            s.frameRate = chosen.frameRate;
        }
        if (chosen.music != opened.music) {
            s.music = chosen.music;
        }
        if (chosen.effects != opened.effects) {
            s.effects = chosen.effects;
        }
        if (chosen.volume != opened.volume) {
            s.volume = chosen.volume;
        }
    });
}

// A tick box or choice changed (its new state in lParam).
void Changed(int id, LParam value) {
    Choice next = g_box.now;
    const bool on = value == static_cast<LParam>(BST_CHECKED);
    const int index = static_cast<int>(value);
    switch (id) {
        case IDC_OPT_FULLSCREEN:
            next.fullscreen = on;
            break;
        case IDC_OPT_SCALING:
            next.scaling = index == 1 ? ScalingMode::Sharp : ScalingMode::Smooth;
            break;
        case IDC_OPT_SIZE:
            if (index >= 0 && static_cast<size_t>(index) < g_box.sizes.size()) {
                next.width = g_box.sizes[static_cast<size_t>(index)].first;
                next.height = g_box.sizes[static_cast<size_t>(index)].second;
            }
            break;
        case IDC_OPT_FRAMES:
            next.frameRate = index == 1 ? FrameRate::Max : FrameRate::Display;
            break;
        case IDC_OPT_MUSIC:
            next.music = on;
            break;
        case IDC_OPT_EFFECTS:
            next.effects = on;
            break;
        case IDC_OPT_VOLUME:
            next.volume = std::clamp(index, 0, 10) * kVolumeStep;
            break;
        default:
            return;
    }
    Apply(next, g_box.now);
    // A pop at the new volume, so that it is heard even without the music.
    if ((id == IDC_OPT_VOLUME || id == IDC_OPT_EFFECTS) && next.effects) {
        RestartSound(g_sndPop);
    }
    g_box.now = next;
}

void RunOptionsDialog() {
    const intptr_t result =
        Win().DialogBoxParam(g_hInstance, OptionsTemplate(), g_hWnd, OptionsDlgProc, 0);
    if (result == 0) {
        REPORT_ERROR(static_cast<int32_t>(Win().GetLastError()), "Creating dialog-box");
    }
}

}  // namespace

bool g_showOptions = false;

const std::vector<ControlRow>& ControlRows() {
    static const std::vector<ControlRow> rows = {
        {"Slide the seesaw", "move", "Left / Right, A / D", "stick, d-pad"},
        {"Send a clown, flip the seesaw", "click", "Up, Enter, Ctrl", "A"},
        {"Pause / unpause", "middle click", "` / ~", "Start"},
        {"Menu: move the hand", "move", "the arrows", "stick, d-pad"},
        {"Menu: choose", "click", "Enter, Ctrl", "A"},
        {"Back; on the menu: quit", "", "Esc", "B (menu only)"},
        {"Help", "", "F1", "Back"},
        {"New game", "", "F2", ""},
        {"High-score table", "", "F3", ""},
        {"Options", "", "F4", "Y"},
        {"Minimise at once (boss key)", "", "Space", ""},
        {"Quit", "", "Q", ""},
        {"Music on / off", "", "M", ""},
        {"Sound effects on / off", "", "N", ""},
        {"Volume down / up", "", "- / =", ""},
        {"Window / fullscreen", "", "F11, Alt+Enter", ""},
        {"In a box: OK / Cancel", "click", "Enter / Esc", "A / B"},
    };
    return rows;
}

std::vector<std::string> ScalingChoices() {
    return {"Smooth", "Sharp"};
}

std::vector<std::string> FrameChoices() {
    return {"Display rate", "Every 5 ms"};
}

std::vector<std::string> VolumeChoices() {
    std::vector<std::string> items;
    for (int percent = 0; percent <= 100; percent += kVolumeStep) {
        items.push_back(std::to_string(percent) + "%");
    }
    return items;
}

std::string WindowSizeChoice(int scale, int frameWidth, int frameHeight) {
    return std::to_string(scale) + " x (" + std::to_string(scale * frameWidth) + " x " +
           std::to_string(scale * frameHeight) + ")";
}

void ShowOptions() {
    // The sound behind the box is the sound of the game it covers.
    g_box.behind = CurrentSoundMoment();
    RunModalWindow(RunOptionsDialog);
    g_showOptions = false;
}

intptr_t OptionsDlgProc(WindowHandle hDlg, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            g_box.opened = CurrentChoice();
            g_box.now = g_box.opened;
            WindowShape shape;
            const int largest = Win().GetWindowShape(g_hWnd, &shape) ? shape.largestScale : 1;
            g_box.sizes = SizeList(g_box.opened, largest);
            ShowChoice(hDlg, g_box.opened);
            ShowKeys(hDlg);
            g_showOptions = false;
            return 1;
        }
        case WM_OWNERSHAPECHANGED: {
            // F11 while the box is open: the window switched and saved that
            // by itself. The box shows it, and Cancel leaves it as F11 made it.
            WindowShape shape;
            if (Win().GetWindowShape(g_hWnd, &shape)) {
                g_box.opened.fullscreen = shape.fullscreen;
                g_box.now.fullscreen = shape.fullscreen;
                Tick(hDlg, IDC_OPT_FULLSCREEN, shape.fullscreen);
            }
            return 1;
        }
        case WM_COMMAND: {
            const int id = LoWord(wParam);
            if (id == IDOK) {
                Keep(g_box.opened, g_box.now);
                Win().EndDialog(hDlg, IDOK);
                return 1;
            }
            if (id == IDCANCEL) {
                Apply(g_box.opened, g_box.now);
                g_box.now = g_box.opened;
                Win().EndDialog(hDlg, IDCANCEL);
                return 1;
            }
            const int code = HiWord(wParam);
            if (code == static_cast<int>(BN_CLICKED) || code == static_cast<int>(CBN_SELCHANGE)) {
                Changed(id, lParam);
                return 1;
            }
            return 0;
        }
        default:
            return 0;
    }
}
