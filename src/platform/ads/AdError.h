#pragma once
#include <string>

namespace ads {

/// Why a load or a show did not happen.
enum class AdErrorCode {
    NotInitialised = 1,  // no successful Init, or the unit was not in Init's list
    NoFill = 2,          // the network had no advert to give
    NotReady = 3,        // show asked for with nothing loaded
    AlreadyShowing = 4,  // show asked for while another full-screen advert is up
    ShowFailed = 5,      // the advert was loaded but could not be presented
};

/// The argument of the SDK's failure events: a code for programs and a sentence for the log.
struct AdError {
    AdErrorCode code = AdErrorCode::ShowFailed;
    std::string description;
};

}  // namespace ads
