// The program globals that every layer reads (see Program.h).
#include "report/Program.h"

WindowHandle g_hWnd = nullptr;
bool g_quit = false;
