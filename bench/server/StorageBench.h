#pragma once

// The bytes a stored run costs on each engine (its row with the replay in it, its ticket,
// their indexes), for games of 10, 60 and 300 seconds recorded as the runs benchmark records
// them. `only`: "sqlite" or "postgresql", or null for both. Prints figures; judges nothing.
bool StorageBench(bool quick, const char *only);
