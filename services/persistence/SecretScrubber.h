#pragma once
// Keeps secrets out of saved records. Members named like a password, PIN, credential,
// token or secret that hold a non-empty value are replaced in the record by the marker
// {"$secret": true} and returned by their JSON pointer, for the secret store; restoring
// puts them back. Empty values stay: an empty password means "no password".
#include "core/Json.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltra::SecretScrubber {

bool isSecretName(std::string_view name);
bool isMarker(const json::value& v);
// Cheap test on a JSON text: false means the text holds no secret member name.
bool mayContainSecrets(std::string_view text);
// Replaces the secrets in doc by markers; returns {pointer: value}.
json::object extract(json::value& doc);
// Puts secrets back at their markers; a marker without its secret becomes null. Returns
// the pointers that stayed without their secret.
std::vector<std::string> inject(json::value& doc, const json::object& secrets);

}  // namespace veltra::SecretScrubber
