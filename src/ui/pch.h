// Heavy headers shared by the user interface; compiled once.
#pragma once
#include "../core/pch.h"
#include <QtWidgets>
