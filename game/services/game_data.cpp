#include "game/services/game_data.hpp"

const int GameData::TIMES_TO_INTERSTITIAL = 3;
