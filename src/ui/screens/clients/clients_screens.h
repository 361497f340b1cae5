// The buyer screens of the route table: the clients screen ("clients"), the buyer page
// ("clientsForm") and the bare form that the large layout shows in its pane.
#pragma once

class DataService;
class ScreenCatalog;

// Adds Clients, ClientEdit and ClientForm. Clients with the route argument "picker" is the
// buyer list in picker mode that answers the QObject under "pickerTarget" through its
// invokable takePickedEmail(QString) (the e-mail dialog's buyer button).
void registerClientScreens(ScreenCatalog &catalog, DataService *state);
