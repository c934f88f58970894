#pragma once
// What the listing benchmarks lend the memory probe.

namespace bench {

// A listing by student of the open class on the system clock, through its preview (left with
// Exit); true when it completed with nothing unexpected on the way.
bool printListingByStudent();

}  // namespace bench
