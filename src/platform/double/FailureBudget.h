#pragma once
// How many more calls an injected failure applies to: the first `skip`
// matching calls pass, then the next `times` fail (-1: every call from then on).

struct FailureBudget {
    int times = -1;
    int skip = 0;

    // Called for a matching call: true when this call is to fail.
    bool Spend() {
        if (skip > 0) {
            --skip;
            return false;
        }
        if (times == 0) {
            return false;
        }
        if (times > 0) {
            --times;
        }
        return true;
    }
};
