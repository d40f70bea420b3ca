#pragma once

namespace vek {

// Hands the pages of heap that lie free back to the system. The C library keeps what a large
// answer and a replaced list leave behind, spread over the arenas of the threads that read,
// folded and freed them, for allocations that may never come: after a hundred thousand
// contracts that is tens of MB of resident memory, and a few hundred more after a few reloads.
// The next large list then costs fresh pages again, which is the price. Takes tens of
// milliseconds on such a heap and every arena's lock in turn: call it off the UI thread, once a
// large list has come or gone.
void giveBackFreedHeap();

} // namespace vek
