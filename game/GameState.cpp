/*
 * Holds the shared state; it starts with no game running.
 */
#include "GameState.h"

TGameState GameState;
