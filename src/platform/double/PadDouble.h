#pragma once
// The gamepad of the test double.
//
// Use:
//     PadDouble& pad = InstallPadDouble();   // one pad plugged in, nothing held
//     pad.reading.stickX = 0.5f;              // held from now on, until changed
//     pad.reading.a = true;
//     pad.Unplug();                           // the pad is pulled out
//
// InstallInputDouble removes it again (no pad), so a test without it sees none.
#include "platform/Controls.h"

class PadDouble : public PadBackend {
public:
    PadReading reading;  // what every read returns
    int reads = 0;

    void Unplug() {
        reading = PadReading();
        reading.unplugs = ++unplugs_;
    }
    void Plug() {
        reading.connected = true;
        reading.unplugs = unplugs_;
    }
    void ReadPads(PadReading* out) override {
        ++reads;
        *out = reading;
    }

private:
    uint32_t unplugs_ = 0;
};

// Resets the one pad double (plugged in, nothing held) and installs it.
PadDouble& InstallPadDouble();
