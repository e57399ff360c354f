/*
 * Collects distinct texts behind one mutex. Items returns a copy made under the lock, so a caller
 * can walk it while other threads still note.
 */
#include "foundation/work_left.h"

#include <algorithm>

namespace korvalin {

void tWorkLeft::Note(const std::string &what) {
    std::lock_guard<std::mutex> hold(Lock);
    if (std::find(Noted.begin(), Noted.end(), what) == Noted.end()) Noted.push_back(what);
}

bool tWorkLeft::Any() const {
    std::lock_guard<std::mutex> hold(Lock);
    return !Noted.empty();
}

std::vector<std::string> tWorkLeft::Items() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Noted;
}

}  // namespace korvalin
