#pragma once
// File permissions as an ordinary player meets them. Root may read and write
// any file, so a test run by root takes the user "nobody" for its effective
// user and group while an AsPlayer lives; other users stay who they are.
#include <sys/stat.h>
#include <unistd.h>

class AsPlayer {
public:
    AsPlayer() {
        if (geteuid() == 0 && setegid(kNobody) == 0) {
            if (seteuid(kNobody) == 0) {
                switched_ = true;
            } else {
                (void)setegid(0);
            }
        }
    }
    ~AsPlayer() {
        if (switched_) {
            (void)seteuid(0);
            (void)setegid(0);
        }
    }
    AsPlayer(const AsPlayer&) = delete;
    AsPlayer& operator=(const AsPlayer&) = delete;

    // False when the rights could not be dropped (a test then has nothing to show).
    bool Limited() const { return geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool switched_ = false;
};
