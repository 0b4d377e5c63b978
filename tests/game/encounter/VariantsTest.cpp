#include "EncounterFixture.hpp"
