#pragma once

class Database;

// The schema's version this program writes. Older databases are brought up to it at start,
// each step in its own transaction; a newer one is refused.
constexpr int currentSchemaVersion = 2;

void Migrate(Database &database);
// Up to `version` only: the tests make databases of older versions with it.
void MigrateTo(Database &database, int version);
