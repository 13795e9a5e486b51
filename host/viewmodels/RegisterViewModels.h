#pragma once
// The view models of the account views, registered with the QML module "Veltra".

namespace veltra {

// Makes the view models (AccountListModel, LoginPageController, LoadingOverlayController,
// PinEntry, EditUserController, SessionExpiredController, ToastModel, SharedPinClient,
// QrCodeItem) known to QML under "import Veltra", and the widget views' C++ types (grid
// model, widget frame controller, lighting view models) under "Veltra.Widgets". Safe to call more than once; call it
// before the engine loads the first view.
void registerViewModels();

}  // namespace veltra
