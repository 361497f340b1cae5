// The settings screens: the Settings page of menu 4 and its forms.
#pragma once

class DataService;
class ScreenCatalog;

void registerSettingsScreens(ScreenCatalog &catalog, DataService *state);
