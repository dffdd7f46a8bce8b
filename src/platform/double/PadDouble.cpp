// The test double's gamepad.
#include "PadDouble.h"

// Reuses one static pad, so references from earlier installs stay valid.
PadDouble& InstallPadDouble() {
    static PadDouble instance;
    instance = PadDouble();
    instance.reading.connected = true;
    InstallPadBackend(&instance);
    return instance;
}
