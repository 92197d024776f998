#pragma once

// Counts the controls and class factories that are alive, so the library can tell whether it may be
// unloaded. Everything runs on the user-interface thread; the counter is atomic all the same.
namespace OrvLiveObjects {
void Add();
void Remove();
int Count();
} // namespace OrvLiveObjects
