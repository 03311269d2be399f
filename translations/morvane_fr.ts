<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays this help.</source>
        <translation>Affiche cette aide.</translation>
    </message>
    <message>
        <source>Displays the version.</source>
        <translation>Affiche la version.</translation>
    </message>
    <message>
        <source>Starts without sound (m switches it on).</source>
        <translation>Démarre sans le son (m l’active).</translation>
    </message>
    <message>
        <source>Plays a replay again without a display and says whether it plays exactly as recorded: prints seconds=N objects=M ticks=T (exit code 0), or the first second that differs (1).</source>
        <translation>Rejoue une partie enregistrée sans affichage et indique si elle se déroule exactement comme enregistrée : écrit seconds=N objects=M ticks=T (code de sortie 0), ou la première seconde qui diffère (1).</translation>
    </message>
    <message>
        <source>Morvane, a little mouse-skill game: keep the pointer inside the silver playground and
away from the bouncing squares. See morvane(6).</source>
        <translation>Morvane, un petit jeu d’adresse à la souris : gardez le pointeur dans le terrain argenté
et loin des carrés qui rebondissent. Voir morvane(6).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argument inattendu « %1 ».</translation>
    </message>
    <message>
        <source>%1: %2 Try &apos;%1 --help&apos;.
</source>
        <translation>%1 : %2 Essayez « %1 --help ».
</translation>
    </message>
    <message>
        <source>A replay to watch (a .morvane-replay file), instead of the menu.</source>
        <translation>Une partie enregistrée à regarder (un fichier .morvane-replay), à la place du menu.</translation>
    </message>
    <message>
        <source>Takes part in the world table at this address for this run, without changing the settings.</source>
        <translation>Participe au classement mondial à cette adresse pour cette fois, sans changer les réglages.</translation>
    </message>
    <message>
        <source>The name on the world table for this run.</source>
        <translation>Le nom au classement mondial pour cette fois.</translation>
    </message>
</context>
<context>
    <name>TBestTimesForm</name>
    <message>
        <source>Best times</source>
        <translation>Meilleurs temps</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Rang</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Secondes</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objets</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>No best times yet.</source>
        <translation>Pas encore de meilleur temps.</translation>
    </message>
    <message>
        <source>Not saved: these times are kept only until you quit.</source>
        <translation>Non enregistrés : ces temps ne sont gardés que jusqu’à ce que vous quittiez.</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Regarder</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Click on Playground to start !</source>
        <translation>Cliquez sur le terrain pour commencer !</translation>
    </message>
    <message>
        <source>Time: %1sec Objects: %2</source>
        <translation>Temps : %1 s  Objets : %2</translation>
    </message>
    <message numerus="yes">
        <source>You managed it for %nsec ...</source>
        <translation>
            <numerusform>Vous avez tenu %n seconde ...</numerusform>
            <numerusform>Vous avez tenu %n secondes ...</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Morvane, a little mouse-ability-game</source>
        <translation>Morvane, un petit jeu d’adresse à la souris</translation>
    </message>
    <message>
        <source>Start A New Game</source>
        <translation>Nouvelle partie</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Son</translation>
    </message>
    <message>
        <source>Sound is off. Click, or press M, to switch it on.</source>
        <translation>Le son est coupé. Cliquez ou appuyez sur M pour l’activer.</translation>
    </message>
    <message>
        <source>Sound is on. Click, or press M, to switch it off.</source>
        <translation>Le son est activé. Cliquez ou appuyez sur M pour le couper.</translation>
    </message>
    <message>
        <source>New best time: %1sec !</source>
        <translation>Nouveau record : %1 s !</translation>
    </message>
    <message>
        <source>Best time: %1sec</source>
        <translation>Meilleur temps : %1 s</translation>
    </message>
    <message>
        <source>Watch the last game</source>
        <translation>Revoir la dernière partie</translation>
    </message>
    <message>
        <source>World table</source>
        <translation>Classement mondial</translation>
    </message>
</context>
<context>
    <name>TKugel</name>
    <message>
        <source>GodMode enabled ...</source>
        <translation>Mode dieu activé ...</translation>
    </message>
</context>
<context>
    <name>TReplayViewer</name>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Not as recorded from second %1.</source>
        <translation>Diffère de l’original dès la seconde %1.</translation>
    </message>
    <message>
        <source>The game was closed at %1sec.</source>
        <translation>La partie a été fermée à %1 s.</translation>
    </message>
    <message>
        <source>Space: pause or play on, Left and Right: five seconds back or forward, + and -: faster or slower, Home: from the start, Escape: close</source>
        <translation>Espace : pause ou reprise, Gauche et Droite : cinq secondes en arrière ou en avant, + et - : plus vite ou plus lentement, Début : depuis le début, Échap : fermer</translation>
    </message>
    <message>
        <source>Replay - %1</source>
        <translation>Replay - %1</translation>
    </message>
    <message>
        <source>Paused: Space plays on</source>
        <translation>En pause : Espace pour reprendre</translation>
    </message>
    <message>
        <source>Space, Left, Right, +, -, Home, Escape</source>
        <translation>Espace, Gauche, Droite, +, -, Début, Échap</translation>
    </message>
    <message>
        <source>The replay %1 cannot be watched: %2.</source>
        <translation>Impossible de regarder la partie enregistrée %1 : %2.</translation>
    </message>
</context>
<context>
    <name>TWorldTable</name>
    <message>
        <source>Not taking part.</source>
        <translation>Pas de participation.</translation>
    </message>
    <message>
        <source>The address is not usable: %1</source>
        <translation>L’adresse n’est pas utilisable : %1</translation>
    </message>
    <message>
        <source>No key can be made: %1</source>
        <translation>Impossible de créer une clé : %1</translation>
    </message>
    <message>
        <source>A name is needed to take part.</source>
        <translation>Il faut un nom pour participer.</translation>
    </message>
    <message>
        <source>The name is refused: %1</source>
        <translation>Le nom est refusé : %1</translation>
    </message>
    <message>
        <source>another player has this name</source>
        <translation>un autre joueur a ce nom</translation>
    </message>
    <message>
        <source>The world table does not answer; results wait and go later.</source>
        <translation>Le classement mondial ne répond pas ; les résultats attendent et partiront plus tard.</translation>
    </message>
    <message>
        <source>Connecting to the world table...</source>
        <translation>Connexion au classement mondial...</translation>
    </message>
    <message>
        <source>Taking part as %1.</source>
        <translation>Participation sous le nom %1.</translation>
    </message>
    <message>
        <source>Taking part as %1: a registered name does not change.</source>
        <translation>Participation sous le nom %1 : un nom enregistré ne change pas.</translation>
    </message>
</context>
<context>
    <name>TWorldTableForm</name>
    <message>
        <source>World table</source>
        <translation>Classement mondial</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Adresse du serveur</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Votre nom</translation>
    </message>
    <message>
        <source>Take part in the world table</source>
        <translation>Participer au classement mondial</translation>
    </message>
    <message>
        <source>Taking part sends the server your name, your results and their replays; nothing else.</source>
        <translation>Participer envoie au serveur votre nom, vos résultats et leurs enregistrements ; rien d’autre.</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>De tous les temps</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Cette semaine</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Aujourd’hui</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Rang</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Secondes</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objets</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Your runs</source>
        <translation>Vos parties</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message numerus="yes">
        <source>%n run(s) waiting to be sent.</source>
        <translation>
            <numerusform>%n partie attend d’être envoyée.</numerusform>
            <numerusform>%n parties attendent d’être envoyées.</numerusform>
        </translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Regarder</translation>
    </message>
    <message>
        <source>The replay of %1 cannot be downloaded: %2.</source>
        <translation>L’enregistrement de %1 ne peut pas être téléchargé : %2.</translation>
    </message>
    <message>
        <source>waiting to be sent</source>
        <translation>en attente d’envoi</translation>
    </message>
    <message>
        <source>sent, being checked</source>
        <translation>envoyée, en cours de vérification</translation>
    </message>
    <message>
        <source>on the board</source>
        <translation>au classement</translation>
    </message>
    <message>
        <source>off the board: played without a ticket</source>
        <translation>hors classement : jouée sans ticket</translation>
    </message>
    <message>
        <source>off the board: its time does not fit</source>
        <translation>hors classement : sa durée ne concorde pas</translation>
    </message>
    <message>
        <source>off the board: its start never reached the server</source>
        <translation>hors classement : son début n’a jamais atteint le serveur</translation>
    </message>
    <message>
        <source>off the board: it could not be checked</source>
        <translation>hors classement : elle n’a pas pu être vérifiée</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>refusée : %1</translation>
    </message>
</context>
<context>
    <name>WorldTablePage</name>
    <message>
        <source>This week</source>
        <translation>Cette semaine</translation>
    </message>
    <message>
        <source>Since Monday 00:00 UTC</source>
        <translation>Depuis lundi 00:00 UTC</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Aujourd’hui</translation>
    </message>
    <message>
        <source>Since 00:00 UTC today</source>
        <translation>Depuis 00:00 UTC aujourd’hui</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>De tous les temps</translation>
    </message>
    <message>
        <source>Each player&apos;s best run, of all time</source>
        <translation>La meilleure partie de chaque joueur, de tous les temps</translation>
    </message>
    <message>
        <source>No runs on this board yet.</source>
        <translation>Aucune partie dans ce classement pour l’instant.</translation>
    </message>
    <message>
        <source>This page of the board is empty.</source>
        <translation>Cette page du classement est vide.</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Rang</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Joueur</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Secondes</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Objets</translation>
    </message>
    <message>
        <source>Date (UTC)</source>
        <translation>Date (UTC)</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>← Previous</source>
        <translation>← Précédente</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>Next →</source>
        <translation>Suivante →</translation>
    </message>
    <message>
        <source>Morvane: the world table</source>
        <translation>Morvane : le classement mondial</translation>
    </message>
    <message>
        <source>Every run on the boards was played again by the server, by the game&apos;s own rules, before it counted. Times are UTC.</source>
        <translation>Chaque partie des classements a été rejouée par le serveur, selon les règles du jeu, avant d’être comptée. Heures en UTC.</translation>
    </message>
    <message>
        <source>Verified, on the boards</source>
        <translation>Vérifiée, dans les classements</translation>
    </message>
    <message>
        <source>Verified, played offline</source>
        <translation>Vérifiée, jouée hors ligne</translation>
    </message>
    <message>
        <source>Verified, but its time does not match the server&apos;s clock</source>
        <translation>Vérifiée, mais sa durée ne concorde pas avec l’horloge du serveur</translation>
    </message>
    <message>
        <source>Verified, but its start never reached the server</source>
        <translation>Vérifiée, mais son début n’est jamais parvenu au serveur</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Refusée</translation>
    </message>
    <message>
        <source>Could not be verified</source>
        <translation>N’a pas pu être vérifiée</translation>
    </message>
    <message>
        <source>Waiting for its replay</source>
        <translation>En attente de son replay</translation>
    </message>
    <message>
        <source>Waiting to be verified</source>
        <translation>En attente de vérification</translation>
    </message>
    <message>
        <source>Seconds of %1&apos;s runs over time</source>
        <translation>Secondes des parties de %1 au fil du temps</translation>
    </message>
    <message>
        <source>No runs yet.</source>
        <translation>Aucune partie pour l’instant.</translation>
    </message>
    <message>
        <source>Verified?</source>
        <translation>Vérifiée ?</translation>
    </message>
    <message>
        <source>%1 · Morvane</source>
        <translation>%1 · Morvane</translation>
    </message>
    <message>
        <source>There is no player here (any more).</source>
        <translation>Il n’y a pas (ou plus) de joueur ici.</translation>
    </message>
    <message>
        <source>Download the replay</source>
        <translation>Télécharger le replay</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Parties : %1</translation>
    </message>
    <message>
        <source>Best on the boards: %1 s</source>
        <translation>Meilleur score au classement : %1 s</translation>
    </message>
</context>
</TS>
