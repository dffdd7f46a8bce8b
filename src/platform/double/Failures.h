#pragma once
// The one failure injection of the four test doubles (graphics, window system,
// input, sound). Every double takes the same calls:
//
//     Fail(op, code, times = kFailAlways, skip = 0);        // any object
//     FailOn(op, target, code, times = kFailAlways, skip = 0);  // input: one kind
//                                                   // of device; sound: one buffer
//     ClearFailures();
//
// The first `skip` matching calls pass, then the next `times` fail with `code`
// (kFailAlways: every call from then on). Rules are checked in the order they
// were added; the first one that matches the call and has calls left decides.
// A failed call does nothing but return its failure, and is recorded.
//
// The operation is the double's enumeration (InputOp, SoundOp) or one of its
// checked names (graphics, window system): a name the double does not know
// throws std::invalid_argument, so a misspelt operation fails the test instead
// of injecting nothing.
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

inline constexpr int kFailAlways = -1;
inline constexpr int kFailOnce = 1;

// The countdown of one rule.
struct FailureBudget {
    int times = kFailAlways;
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

// The rules of one double: `Op` names the operation, `Subject` is what a
// rule's matcher looks at (the call, or the object called), `Code` the failure.
template <class Op, class Subject, class Code>
class FailureRules {
public:
    using Match = std::function<bool(const Subject&)>;

    void Add(Op op, Code code, int times, int skip, Match match = {}) {
        rules_.push_back({std::move(op), code, FailureBudget{times, skip}, std::move(match)});
    }
    void Clear() { rules_.clear(); }

    // The failure of this call of `op`, spent from the rule that gives it;
    // nothing when no rule fails the call.
    std::optional<Code> Take(const Op& op, const Subject& subject) {
        for (Rule& rule : rules_) {
            if (!(rule.op == op) || (rule.match && !rule.match(subject))) {
                continue;
            }
            if (rule.budget.Spend()) {
                return rule.code;
            }
        }
        return std::nullopt;
    }

private:
    struct Rule {
        Op op;
        Code code;
        FailureBudget budget;
        Match match;
    };
    std::vector<Rule> rules_;
};

// Throws std::invalid_argument unless `name` is one of the `count` names of
// `known` (the operations the double named `owner` can fail).
inline void CheckOperationName(const std::string& name, const char* const* known, size_t count,
                               const char* owner) {
    for (size_t i = 0; i < count; ++i) {
        if (name == known[i]) {
            return;
        }
    }
    throw std::invalid_argument(std::string(owner) + " has no operation named \"" + name + "\"");
}
