// Zor::Gamebase::ValueStorage, the "ValueStorage" service: the per-user and application folders.
#pragma once

#include <string>

#include "foundation/Service.h"

namespace Zor::Gamebase {

class IValueStorage : public Zor::IService {
 public:
  ~IValueStorage() override = default;
  // The per-user folder joined with fileName.
  virtual void UserPath(std::string& out, const char* fileName) = 0;
  // The application folder joined with fileName.
  virtual void AppPath(std::string& out, const char* fileName) = 0;
};

class ValueStorage : public Zor::Service::ServiceImpl<IValueStorage> {
 public:
  void UserPath(std::string& out, const char* fileName) override;
  void AppPath(std::string& out, const char* fileName) override;

  void SetUserFolder(const std::string& folder) { m_UserFolder = folder; }
  void SetAppFolder(const std::string& folder) { m_AppFolder = folder; }
  const std::string& UserFolder() const { return m_UserFolder; }
  const std::string& AppFolder() const { return m_AppFolder; }

 private:
  std::string m_UserFolder;
  std::string m_AppFolder;
};

}  // namespace Zor::Gamebase
