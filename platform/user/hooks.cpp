/*
 * Keeps the one shared hook table, built on first use.
 */
#include "user/hooks.h"

namespace win::user {

Hooks& hooks() {
    static Hooks h;
    return h;
}

} // namespace win::user
