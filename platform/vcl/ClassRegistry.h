#pragma once
// The process-wide class registry: the classes the stream reader can create
// by name. Names are compared without regard to case. Each library registers
// its classes in its register<Folder>Classes() function; nothing registers
// itself from a static initialiser.
//
//   plat::RegisterClass<TWheel>();
//   const plat::ClassInfo* c = plat::FindClass("twheel");      // nullptr when unknown
//   plat::Component* w = plat::CreateComponent("TWheel", owner); // owner owns it
#include "platform/vcl/ClassInfo.h"

#include <QString>
#include <QStringList>

namespace plat {

class Component;

// Registering the same class again does nothing; another class under a name
// already registered raises EFilerError ("A class named X already exists").
void RegisterClass(const ClassInfo& info);
template <typename T> void RegisterClass() { RegisterClass(T::staticClassInfo()); }
// Removes the class if it is the one registered under its name.
void UnRegisterClass(const ClassInfo& info);
template <typename T> void UnRegisterClass() { UnRegisterClass(T::staticClassInfo()); }

const ClassInfo* FindClass(const QString& name);
// The same for an ASCII name.
const ClassInfo* FindClass(QLatin1StringView name);
// As FindClass, raising EClassNotFound ("Class X not found") when unknown.
const ClassInfo& GetClass(const QString& name);
// A new component of the registered class; the owner (when given) owns it.
// Raises EClassNotFound when the class is unknown or cannot be created.
Component* CreateComponent(const QString& className, Component* owner);
// Names of the registered classes, in registration order.
QStringList RegisteredClassNames();

} // namespace plat
