#pragma once
// How `hollowmere run --ads fill|nofill|SCRIPT` sets up the simulated ad network.
//
// A SCRIPT is a text file, one setting per line, `#` starts a comment:
//
//     [FORMAT] SETTING VALUES...
//
// FORMAT is banner, interstitial, rewarded or all (the default when left out). SETTING is one of
//
//     fill                         loads succeed
//     nofill [MESSAGE]             loads fail with MESSAGE (default "No fill")
//     next fill | next nofill [MESSAGE]
//                                  a one-shot outcome for the next load, queued in line order
//     latency SECONDS              game seconds from a load to its outcome (>= 0)
//     show ok | show fail [MESSAGE]
//                                  whether showing an interstitial or rewarded ad works
//     show-duration SECONDS        how long a shown ad stays open (>= 0)
//     leave-app on|off             a shown ad takes the player out of the app before closing
//     click on|off                 a shown banner is clicked at once
//     reward TYPE AMOUNT | reward none
//                                  what a shown rewarded ad grants (AMOUNT >= 0)
//     reward-after-close on|off    the reward event comes after the close event
//
// A MESSAGE is the rest of the line; surrounding double quotes are dropped. Example:
//
//     rewarded next nofill Timeout
//     rewarded reward gems 10
//     interstitial latency 0.5

#include "engine/core/Result.hpp"

#include <string>
#include <string_view>

namespace hm::ads {

class AdsClient;
class SimulatedAdNetwork;

/// Applies a script's settings in order. On an error (naming `label`, the line and what was
/// wrong) nothing of the script is applied.
core::Result<void> applyNetworkScript(SimulatedAdNetwork& network, std::string_view text,
                                      std::string_view label);

/// The `--ads` argument: "fill" (every load succeeds), "nofill" (every load fails) or the path
/// of a script file.
core::Result<void> configureSimulatedNetwork(AdsClient& client, std::string_view arg);

} // namespace hm::ads
