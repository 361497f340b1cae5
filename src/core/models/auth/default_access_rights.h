// The one table of every access right a cashier can hold, with the value a cashier has
// when nothing else is stored. Groups follow the five menus of the shell; both levels keep
// the order in which the rights editor lists them.
#pragma once

#include "core/models/json_rules.h"

// group -> right -> truth value, as a JSON object of objects (keeps insertion order).
using AccessRights = Json;

// Built once on first use and never changed: callers that edit rights work on a copy.
const AccessRights &defaultAccessRights();
