<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays this help.</source>
        <translation>Zeigt diese Hilfe an.</translation>
    </message>
    <message>
        <source>Displays the version.</source>
        <translation>Zeigt die Version an.</translation>
    </message>
    <message>
        <source>Starts without sound (m switches it on).</source>
        <translation>Startet ohne Ton (m schaltet ihn ein).</translation>
    </message>
    <message>
        <source>Plays a replay again without a display and says whether it plays exactly as recorded: prints seconds=N objects=M ticks=T (exit code 0), or the first second that differs (1).</source>
        <translation>Spielt eine Aufzeichnung ohne Bildschirm noch einmal ab und sagt, ob sie genau wie aufgezeichnet verläuft: gibt seconds=N objects=M ticks=T aus (Exit-Code 0) oder die erste Sekunde, die abweicht (1).</translation>
    </message>
    <message>
        <source>Morvane, a little mouse-skill game: keep the pointer inside the silver playground and
away from the bouncing squares. See morvane(6).</source>
        <translation>Morvane, ein kleines Geschicklichkeitsspiel mit der Maus: Halte den Zeiger im silbernen Spielfeld
und weg von den springenden Quadraten. Siehe morvane(6).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument „%1“.</translation>
    </message>
    <message>
        <source>%1: %2 Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2 Mehr mit „%1 --help“.
</translation>
    </message>
    <message>
        <source>A replay to watch (a .morvane-replay file), instead of the menu.</source>
        <translation>Eine Aufzeichnung zum Ansehen (eine .morvane-replay-Datei), statt des Menüs.</translation>
    </message>
    <message>
        <source>Takes part in the world table at this address for this run, without changing the settings.</source>
        <translation>Nimmt in diesem Lauf an der Weltrangliste unter dieser Adresse teil, ohne die Einstellungen zu ändern.</translation>
    </message>
    <message>
        <source>The name on the world table for this run.</source>
        <translation>Der Name in der Weltrangliste für diesen Lauf.</translation>
    </message>
</context>
<context>
    <name>TBestTimesForm</name>
    <message>
        <source>Best times</source>
        <translation>Bestzeiten</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objekte</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>No best times yet.</source>
        <translation>Noch keine Bestzeiten.</translation>
    </message>
    <message>
        <source>Not saved: these times are kept only until you quit.</source>
        <translation>Nicht gespeichert: Diese Zeiten bleiben nur bis zum Beenden erhalten.</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Ansehen</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Click on Playground to start !</source>
        <translation>Zum Starten ins Spielfeld klicken!</translation>
    </message>
    <message>
        <source>Time: %1sec Objects: %2</source>
        <translation>Zeit: %1 Sek.  Objekte: %2</translation>
    </message>
    <message numerus="yes">
        <source>You managed it for %nsec ...</source>
        <translation>
            <numerusform>Du hast %n Sekunde durchgehalten ...</numerusform>
            <numerusform>Du hast %n Sekunden durchgehalten ...</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Morvane, a little mouse-ability-game</source>
        <translation>Morvane, ein kleines Maus-Geschicklichkeitsspiel</translation>
    </message>
    <message>
        <source>Start A New Game</source>
        <translation>Neues Spiel</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Sound is off. Click, or press M, to switch it on.</source>
        <translation>Der Ton ist aus. Klicken oder M drücken, um ihn einzuschalten.</translation>
    </message>
    <message>
        <source>Sound is on. Click, or press M, to switch it off.</source>
        <translation>Der Ton ist an. Klicken oder M drücken, um ihn auszuschalten.</translation>
    </message>
    <message>
        <source>New best time: %1sec !</source>
        <translation>Neue Bestzeit: %1 Sek. !</translation>
    </message>
    <message>
        <source>Best time: %1sec</source>
        <translation>Bestzeit: %1 Sek.</translation>
    </message>
    <message>
        <source>Watch the last game</source>
        <translation>Letztes Spiel ansehen</translation>
    </message>
    <message>
        <source>World table</source>
        <translation>Weltrangliste</translation>
    </message>
</context>
<context>
    <name>TKugel</name>
    <message>
        <source>GodMode enabled ...</source>
        <translation>Gottmodus an ...</translation>
    </message>
</context>
<context>
    <name>TReplayViewer</name>
    <message>
        <source>Replay</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>Not as recorded from second %1.</source>
        <translation>Weicht ab Sekunde %1 ab.</translation>
    </message>
    <message>
        <source>The game was closed at %1sec.</source>
        <translation>Das Spiel wurde nach %1 Sek. beendet.</translation>
    </message>
    <message>
        <source>Space: pause or play on, Left and Right: five seconds back or forward, + and -: faster or slower, Home: from the start, Escape: close</source>
        <translation>Leertaste: Pause oder weiter, Links und Rechts: fünf Sekunden zurück oder vor, + und -: schneller oder langsamer, Pos1: von vorn, Esc: schließen</translation>
    </message>
    <message>
        <source>Replay - %1</source>
        <translation>Aufzeichnung - %1</translation>
    </message>
    <message>
        <source>Paused: Space plays on</source>
        <translation>Pause: Leertaste spielt weiter</translation>
    </message>
    <message>
        <source>Space, Left, Right, +, -, Home, Escape</source>
        <translation>Leertaste, Links, Rechts, +, -, Pos1, Esc</translation>
    </message>
    <message>
        <source>The replay %1 cannot be watched: %2.</source>
        <translation>Die Aufzeichnung %1 lässt sich nicht ansehen: %2.</translation>
    </message>
</context>
<context>
    <name>TWorldTable</name>
    <message>
        <source>Not taking part.</source>
        <translation>Keine Teilnahme.</translation>
    </message>
    <message>
        <source>The address is not usable: %1</source>
        <translation>Die Adresse ist nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>No key can be made: %1</source>
        <translation>Es lässt sich kein Schlüssel anlegen: %1</translation>
    </message>
    <message>
        <source>A name is needed to take part.</source>
        <translation>Für die Teilnahme wird ein Name gebraucht.</translation>
    </message>
    <message>
        <source>The name is refused: %1</source>
        <translation>Der Name wird abgelehnt: %1</translation>
    </message>
    <message>
        <source>another player has this name</source>
        <translation>ein anderer Spieler hat diesen Namen</translation>
    </message>
    <message>
        <source>The world table does not answer; results wait and go later.</source>
        <translation>Die Weltrangliste antwortet nicht; Ergebnisse warten und gehen später hinaus.</translation>
    </message>
    <message>
        <source>Connecting to the world table...</source>
        <translation>Verbindung zur Weltrangliste ...</translation>
    </message>
    <message>
        <source>Taking part as %1.</source>
        <translation>Teilnahme als %1.</translation>
    </message>
    <message>
        <source>Taking part as %1: a registered name does not change.</source>
        <translation>Teilnahme als %1: ein registrierter Name ändert sich nicht.</translation>
    </message>
</context>
<context>
    <name>TWorldTableForm</name>
    <message>
        <source>World table</source>
        <translation>Weltrangliste</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Dein Name</translation>
    </message>
    <message>
        <source>Take part in the world table</source>
        <translation>An der Weltrangliste teilnehmen</translation>
    </message>
    <message>
        <source>Taking part sends the server your name, your results and their replays; nothing else.</source>
        <translation>Bei der Teilnahme gehen dein Name, deine Ergebnisse und ihre Aufzeichnungen an den Server; sonst nichts.</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>Aller Zeiten</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Diese Woche</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objekte</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>Your runs</source>
        <translation>Deine Läufe</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stand</translation>
    </message>
    <message numerus="yes">
        <source>%n run(s) waiting to be sent.</source>
        <translation>
            <numerusform>%n Lauf wartet auf den Versand.</numerusform>
            <numerusform>%n Läufe warten auf den Versand.</numerusform>
        </translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Ansehen</translation>
    </message>
    <message>
        <source>The replay of %1 cannot be downloaded: %2.</source>
        <translation>Die Aufzeichnung von %1 lässt sich nicht herunterladen: %2.</translation>
    </message>
    <message>
        <source>waiting to be sent</source>
        <translation>wartet auf den Versand</translation>
    </message>
    <message>
        <source>sent, being checked</source>
        <translation>gesendet, wird geprüft</translation>
    </message>
    <message>
        <source>on the board</source>
        <translation>in der Rangliste</translation>
    </message>
    <message>
        <source>off the board: played without a ticket</source>
        <translation>nicht in der Rangliste: ohne Ticket gespielt</translation>
    </message>
    <message>
        <source>off the board: its time does not fit</source>
        <translation>nicht in der Rangliste: ihre Zeit passt nicht</translation>
    </message>
    <message>
        <source>off the board: its start never reached the server</source>
        <translation>nicht in der Rangliste: ihr Start erreichte den Server nie</translation>
    </message>
    <message>
        <source>off the board: it could not be checked</source>
        <translation>nicht in der Rangliste: sie ließ sich nicht prüfen</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>abgelehnt: %1</translation>
    </message>
</context>
<context>
    <name>WorldTablePage</name>
    <message>
        <source>This week</source>
        <translation>Diese Woche</translation>
    </message>
    <message>
        <source>Since Monday 00:00 UTC</source>
        <translation>Seit Montag 00:00 UTC</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Since 00:00 UTC today</source>
        <translation>Seit heute 00:00 UTC</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>Allzeit</translation>
    </message>
    <message>
        <source>Each player&apos;s best run, of all time</source>
        <translation>Die beste Runde jedes Spielers, aller Zeiten</translation>
    </message>
    <message>
        <source>No runs on this board yet.</source>
        <translation>Auf dieser Rangliste steht noch keine Runde.</translation>
    </message>
    <message>
        <source>This page of the board is empty.</source>
        <translation>Diese Seite der Rangliste ist leer.</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objekte</translation>
    </message>
    <message>
        <source>Date (UTC)</source>
        <translation>Datum (UTC)</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>← Previous</source>
        <translation>← Zurück</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Seite %1</translation>
    </message>
    <message>
        <source>Next →</source>
        <translation>Weiter →</translation>
    </message>
    <message>
        <source>Morvane: the world table</source>
        <translation>Morvane: die Weltrangliste</translation>
    </message>
    <message>
        <source>Every run on the boards was played again by the server, by the game&apos;s own rules, before it counted. Times are UTC.</source>
        <translation>Jede Runde auf den Ranglisten hat der Server nach den Regeln des Spiels noch einmal gespielt, bevor sie zählte. Zeiten in UTC.</translation>
    </message>
    <message>
        <source>Verified, on the boards</source>
        <translation>Geprüft, auf den Ranglisten</translation>
    </message>
    <message>
        <source>Verified, played offline</source>
        <translation>Geprüft, ohne Verbindung gespielt</translation>
    </message>
    <message>
        <source>Verified, but its time does not match the server&apos;s clock</source>
        <translation>Geprüft, aber ihre Dauer passt nicht zur Uhr des Servers</translation>
    </message>
    <message>
        <source>Verified, but its start never reached the server</source>
        <translation>Geprüft, aber ihr Start hat den Server nie erreicht</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Abgelehnt</translation>
    </message>
    <message>
        <source>Could not be verified</source>
        <translation>Konnte nicht geprüft werden</translation>
    </message>
    <message>
        <source>Waiting for its replay</source>
        <translation>Wartet auf ihre Aufzeichnung</translation>
    </message>
    <message>
        <source>Waiting to be verified</source>
        <translation>Wartet auf die Prüfung</translation>
    </message>
    <message>
        <source>Seconds of %1&apos;s runs over time</source>
        <translation>Sekunden der Runden von %1 im Lauf der Zeit</translation>
    </message>
    <message>
        <source>No runs yet.</source>
        <translation>Noch keine Runden.</translation>
    </message>
    <message>
        <source>Verified?</source>
        <translation>Geprüft?</translation>
    </message>
    <message>
        <source>%1 · Morvane</source>
        <translation>%1 · Morvane</translation>
    </message>
    <message>
        <source>There is no player here (any more).</source>
        <translation>Hier gibt es keinen Spieler (mehr).</translation>
    </message>
    <message>
        <source>Download the replay</source>
        <translation>Aufzeichnung herunterladen</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Runden: %1</translation>
    </message>
    <message>
        <source>Best on the boards: %1 s</source>
        <translation>Bestwert auf den Ranglisten: %1 s</translation>
    </message>
</context>
</TS>
