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
</TS>
