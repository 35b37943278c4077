#pragma once

#include "common/Error.h"

namespace tq::db {

// Every failure of the database layer arrives as a DbError carrying the
// engine's (or the layer's) text.
class DbError : public Error {
public:
    using Error::Error;
};

// Another connection (usually another copy of the program) held the file's
// write lock for longer than the busy timeout.
// Text: "数据库文件正被其他程序使用：" + the file's path.
class DatabaseBusyError : public DbError {
public:
    using DbError::DbError;
};

// A statement broke a rule of the schema: a code already taken, a value its
// column refuses, a trigger's refusal. The data is at fault, not the file or
// the machine.
class ConstraintError : public DbError {
public:
    using DbError::DbError;
};

} // namespace tq::db
