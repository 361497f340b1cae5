#pragma once
#include "../../src/ui/pch.h"
#include <QSignalSpy>
#include <QTest>
