#pragma once
// The game's fixed configuration. Only the interstitial cadence lives here for now; the ad
// settings join it with the ad client.

class GameData {
public:
    /// An interstitial is shown on every this-many-th return to the home.
    static const int TIMES_TO_INTERSTITIAL;
};
