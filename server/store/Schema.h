#pragma once

class Database;

// The schema's version this program writes. Older databases are brought up to it at start,
// each step in its own transaction; a newer one is refused.
constexpr int currentSchemaVersion = 1;

void Migrate(Database &database);
