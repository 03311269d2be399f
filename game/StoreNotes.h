#pragma once

#include <QSet>
#include <QString>

// The lines a store of player data prints on stderr: one for each kind of fault, once a
// session, so that a fault met at every try is said when it first shows.
class TStoreNotes {
  public:
    void Tell(const QString &kind, const QString &line);

  private:
    QSet<QString> told_; // kinds of fault already reported in this session
};
