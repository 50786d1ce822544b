// The operator's password for the page: HTTP basic authentication with the
// one user "operator". Thread-safe after construction.
#pragma once

#include <string>
#include <string_view>

namespace dl {

inline constexpr const char* kOperatorUser = "operator";

// The password file's first line without its line end. False (with a
// Turkish reason) when the file cannot be read or the password is empty.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error);

class BasicAuth {
 public:
  // An empty password refuses every request.
  explicit BasicAuth(const std::string& password);

  // True when `authorization` (the request's Authorization header) names the
  // operator with the password. Compares in time independent of where the
  // texts differ.
  bool Allows(std::string_view authorization) const;

 private:
  std::string expected_;  // "Basic " + base64("operator:" + password)
};

std::string Base64(std::string_view bytes);

// The Authorization header value that names the operator with `password`.
std::string OperatorAuthorization(const std::string& password);

}  // namespace dl
