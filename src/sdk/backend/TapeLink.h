#pragma once
// The hosted side as the run's replay sees it. Recording, every answer the hosted side gives
// (sign-in, reads, listener catch-ups, write acknowledgements) and every move of its change
// counter goes onto the replay where it reaches the client; playing, the same answers come
// from the replay at the same points, with no server, embedded service or network at all.
#include <memory>

#include "sdk/backend/HostedLink.h"

namespace sdk::backend::detail {

// Recording: `inner` with its answers noted; otherwise `inner` itself.
std::unique_ptr<HostedLink> RecordedLink(std::unique_ptr<HostedLink> inner);
// Playing: the link that answers from the replay.
std::unique_ptr<HostedLink> ReplayedLink();

}  // namespace sdk::backend::detail
