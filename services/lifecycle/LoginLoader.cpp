/*
 * Default demo loading: rejects every demo login with a UserInterfaceError until a subclass
 * overrides loadDemo.
 */
#include "services/lifecycle/LoginLoader.h"

#include "services/accounts/AccountErrors.h"

namespace veltra {

PCancelable<void> LoginLoader::loadDemo(const LoginLoadContext&, json::value) {
    return PCancelable<void>::rejected(UserInterfaceError("No demo interface loader installed!"));
}

}  // namespace veltra
